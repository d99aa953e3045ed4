#pragma once

#include <vector>

#include "platform/scene/scene_object.h"
#include "resource/load_callbacks.h"

namespace QL::Resource {

/// Keeps track of the scenes loaded through Res: one main scene, and additive ones that go when it
/// changes. A scene is known by its file name without directory and extension. A load that fails is
/// forgotten, and its callback is not called. Misuse throws FrameworkException. Main thread only.
class ISceneManager {
public:
    using SceneCallback = std::function<void(Platform::Scene& scene)>;

    virtual ~ISceneManager() = default;

    /// The scene that was active when the module was created; empty before that.
    [[nodiscard]] static const std::string& LaunchSceneName();

    [[nodiscard]] virtual bool SceneIsLoaded(std::string_view sceneAssetName) const = 0;
    [[nodiscard]] virtual bool SceneIsLoading(std::string_view sceneAssetName) const = 0;
    [[nodiscard]] virtual bool SceneIsUnloading(std::string_view sceneAssetName) const = 0;
    [[nodiscard]] virtual std::vector<std::string> GetLoadedSceneAssetNames() const = 0;
    [[nodiscard]] virtual std::vector<std::string> GetLoadingSceneAssetNames() const = 0;
    [[nodiscard]] virtual std::vector<std::string> GetUnloadingSceneAssetNames() const = 0;

    /// Takes the asset's name, as Res does. One that is not downloaded yet counts.
    [[nodiscard]] virtual bool HasScene(std::string_view sceneAssetName) const = 0;

    /// Loads an additive scene, unless it is loaded or loading.
    virtual void LoadScene(std::string_view sceneAssetName, LoadSceneOptions options = {}) = 0;
    virtual void UnloadScene(std::string_view sceneAssetName, std::any userData = {}) = 0;

    /// In both, a location without an extension gets ".orvex". An additive scene never becomes
    /// active.
    virtual void LoadAdditionScene(std::string_view location, bool activeOnLoad,
                                   SceneCallback callback) = 0;

    /// Unloads the additive scenes at once. With `activeOnLoad` the new scene replaces the active
    /// one when it has loaded.
    virtual void ChangeMainScene(std::string_view location, bool activeOnLoad,
                                 SceneCallback callback) = 0;
};

}  // namespace QL::Resource
