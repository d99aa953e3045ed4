#pragma once

#include <string>
#include <string_view>

#include "platform/async/task.h"
#include "platform/runtime/json.h"
#include "platform/scene/scene_object.h"

/// Makes scene objects from their stored form (docs/formats.md) or from other objects.
namespace QL::Platform {

/// Loads the application's first scene, the one of build index 0, and runs its creation hooks.
/// Throws a JsonError that names the object and the field at fault; no hook has run then.
void LoadLaunchScene(std::string name, std::string json);

/// At the end of the frame, replaces every object that is not kept with a new launch scene.
void ReloadLaunchScene();

/// The frame loop's side of ReloadLaunchScene.
void RunPendingSceneLoad();

/// Loads a scene beside those that are there, and fails as LoadLaunchScene does.
Scene& LoadSceneAdditively(std::string name, const Json& scene);

/// The scene stops being loaded at once, and the task ends once its objects are destroyed. False
/// when there is no such scene, or no other.
Task<bool> UnloadScene(std::string name);

/// Null when no scene of that name is loaded.
[[nodiscard]] Scene* FindScene(std::string_view name);

/// The active scene is where new objects go. Setting it answers whether that scene is loaded.
[[nodiscard]] Scene& GetActiveScene();
bool SetActiveScene(std::string_view name);

/// Makes a template, to be copied with Instantiate, from a stored scene that has exactly one root.
/// It lasts until it is destroyed. Throws JsonError.
SceneObject& LoadPrefab(const Json& prefab);

/// Copies `original` and all below it to a new root of the active scene, with the fields that
/// their components describe. References into the tree lead to the copies.
SceneObject& Instantiate(SceneObject& original);

/// Copies the whole object and answers the copy of the component.
Component& Instantiate(Component& original);

}  // namespace QL::Platform
