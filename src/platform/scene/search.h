#pragma once

#include <any>
#include <functional>
#include <span>
#include <string_view>

#include "platform/scene/scene_object.h"

/// Reaches objects and methods that the caller holds no reference to. The searches walk all loaded
/// scenes, parents first, and pass over what is inactive or about to be destroyed.
namespace QL::Platform {

[[nodiscard]] SceneObject* FindObject(const std::function<bool(const SceneObject&)>& matches);

/// At any depth.
[[nodiscard]] SceneObject* FindObjectNamed(std::string_view name);

template <class T>
[[nodiscard]] T* FindComponent() {
    const SceneObject* owner =
        FindObject([](const SceneObject& object) { return object.GetComponent<T>() != nullptr; });
    return owner ? owner->GetComponent<T>() : nullptr;
}

/// Calls the method on the first of the object's components that lists it as a PrivateMethod.
/// Logs an error when none does.
void CallByName(const SceneObject& object, std::string_view method,
                std::span<const std::any> arguments = {});

}  // namespace QL::Platform
