/*
 * Finds or adds components, sets layers and edits the placement of scene objects, keeping no state
 * of its own. The single-axis functions share one path: read the whole vector from the transform,
 * change one component of a copy through With or Plus, and store the whole vector again. LookAt2D
 * works on the ground plane instead, where ToVector2 has dropped the height.
 */
#include "base/extensions/engine_object_extension.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace QL::EngineObjectExtension {
namespace {

using Platform::SceneObject;
using Platform::Transform;
using Platform::Vector2;
using Platform::Vector3;

// The values 0, 1 and 2 serve as indices into a Vector3, so the order must stay x, y, z.
enum Axis { X, Y, Z };

/// Shorter than this, a vector has no direction.
constexpr float SmallestLength = 0.00001F;

Vector3 With(Vector3 vector, Axis axis, float value) {
    vector[axis] = value;
    return vector;
}

// Plus of (1, 2, 3), Y and 5 gives (1, 7, 3).
Vector3 Plus(Vector3 vector, Axis axis, float delta) {
    return With(vector, axis, vector[axis] + delta);
}

}  // namespace

Platform::Component* GetOrAddComponent(SceneObject& object, const Platform::Type& type) {
    Platform::Component* component = object.GetComponent(type);
    return component ? component : object.AddComponent(type);
}

// Judged by the scene's name alone: an object whose scene has an empty name counts as outside.
bool InScene(const SceneObject& object) {
    return !object.GetScene().name.empty();
}

void SetLayerRecursively(SceneObject& object, int layer) {
    for (SceneObject* member : object.SelfAndDescendants()) {
        member->SetLayer(layer);
    }
}

// The second component holds z, not y: (1, 2, 3) becomes (1, 3), and ToVector3 needs the height 2
// to undo it.
Vector2 ToVector2(Vector3 vector) {
    return {vector.x, vector.z};
}

Vector3 ToVector3(Vector2 vector, float y) {
    return {vector.x, y, vector.y};
}

void LookAt2D(Transform& transform, Vector2 point) {
    const Vector2 direction = point - ToVector2(transform.Position());
    const float length = glm::length(direction);
    if (length > 0) {
        // The yaw runs from the z axis toward x, so x comes first: a direction of (1, 0) gives a
        // quarter turn, which points z along x. A tiny distance up to SmallestLength gives yaw 0,
        // while exactly zero leaves the rotation alone.
        const float yaw = length > SmallestLength ? std::atan2(direction.x, direction.y) : 0;
        // Replaces the whole rotation, so an earlier tilt is lost.
        transform.SetRotation(glm::angleAxis(yaw, Vector3(0, 1, 0)));
    }
}

void SetPositionX(Transform& transform, float value) {
    transform.SetPosition(With(transform.Position(), X, value));
}

void SetPositionY(Transform& transform, float value) {
    transform.SetPosition(With(transform.Position(), Y, value));
}

void SetPositionZ(Transform& transform, float value) {
    transform.SetPosition(With(transform.Position(), Z, value));
}

void AddPositionX(Transform& transform, float delta) {
    transform.SetPosition(Plus(transform.Position(), X, delta));
}

void AddPositionY(Transform& transform, float delta) {
    transform.SetPosition(Plus(transform.Position(), Y, delta));
}

void AddPositionZ(Transform& transform, float delta) {
    transform.SetPosition(Plus(transform.Position(), Z, delta));
}

void SetLocalPositionX(Transform& transform, float value) {
    transform.SetLocalPosition(With(transform.LocalPosition(), X, value));
}

void SetLocalPositionY(Transform& transform, float value) {
    transform.SetLocalPosition(With(transform.LocalPosition(), Y, value));
}

void SetLocalPositionZ(Transform& transform, float value) {
    transform.SetLocalPosition(With(transform.LocalPosition(), Z, value));
}

void AddLocalPositionX(Transform& transform, float delta) {
    transform.SetLocalPosition(Plus(transform.LocalPosition(), X, delta));
}

void AddLocalPositionY(Transform& transform, float delta) {
    transform.SetLocalPosition(Plus(transform.LocalPosition(), Y, delta));
}

void AddLocalPositionZ(Transform& transform, float delta) {
    transform.SetLocalPosition(Plus(transform.LocalPosition(), Z, delta));
}

void SetLocalScaleX(Transform& transform, float value) {
    transform.SetLocalScale(With(transform.LocalScale(), X, value));
}

void SetLocalScaleY(Transform& transform, float value) {
    transform.SetLocalScale(With(transform.LocalScale(), Y, value));
}

void SetLocalScaleZ(Transform& transform, float value) {
    transform.SetLocalScale(With(transform.LocalScale(), Z, value));
}

// The delta is added, not multiplied: a scale of 2 and a delta of 0.5 give 2.5.
void AddLocalScaleX(Transform& transform, float delta) {
    transform.SetLocalScale(Plus(transform.LocalScale(), X, delta));
}

void AddLocalScaleY(Transform& transform, float delta) {
    transform.SetLocalScale(Plus(transform.LocalScale(), Y, delta));
}

void AddLocalScaleZ(Transform& transform, float delta) {
    transform.SetLocalScale(Plus(transform.LocalScale(), Z, delta));
}

}  // namespace QL::EngineObjectExtension
