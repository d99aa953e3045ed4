#pragma once

#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

/// Shortcuts for scene objects and their placement. Main thread only.
namespace QL::EngineObjectExtension {

template <std::derived_from<Platform::Component> T>
T& GetOrAddComponent(Platform::SceneObject& object) {
    T* component = object.GetComponent<T>();
    return component ? *component : object.AddComponent<T>();
}

/// Null when there is none and the type cannot be added.
Platform::Component* GetOrAddComponent(Platform::SceneObject& object, const Platform::Type& type);

/// False for a template.
[[nodiscard]] bool InScene(const Platform::SceneObject& object);

/// Inactive descendants included.
void SetLayerRecursively(Platform::SceneObject& object, int layer);

/// Between space and the ground plane, whose axes are x and z.
[[nodiscard]] Platform::Vector2 ToVector2(Platform::Vector3 vector);
[[nodiscard]] Platform::Vector3 ToVector3(Platform::Vector2 vector, float y = 0);

/// Turns the object's z axis toward a point of the ground plane.
void LookAt2D(Platform::Transform& transform, Platform::Vector2 point);

void SetPositionX(Platform::Transform& transform, float value);
void SetPositionY(Platform::Transform& transform, float value);
void SetPositionZ(Platform::Transform& transform, float value);
void AddPositionX(Platform::Transform& transform, float delta);
void AddPositionY(Platform::Transform& transform, float delta);
void AddPositionZ(Platform::Transform& transform, float delta);

void SetLocalPositionX(Platform::Transform& transform, float value);
void SetLocalPositionY(Platform::Transform& transform, float value);
void SetLocalPositionZ(Platform::Transform& transform, float value);
void AddLocalPositionX(Platform::Transform& transform, float delta);
void AddLocalPositionY(Platform::Transform& transform, float delta);
void AddLocalPositionZ(Platform::Transform& transform, float delta);

void SetLocalScaleX(Platform::Transform& transform, float value);
void SetLocalScaleY(Platform::Transform& transform, float value);
void SetLocalScaleZ(Platform::Transform& transform, float value);
void AddLocalScaleX(Platform::Transform& transform, float delta);
void AddLocalScaleY(Platform::Transform& transform, float delta);
void AddLocalScaleZ(Platform::Transform& transform, float delta);

}  // namespace QL::EngineObjectExtension
