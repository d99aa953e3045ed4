/*
 * Tracks scenes in three maps, keyed by file name without directory and extension: loading, loaded
 * and unloading. Load files a record as loading and asks Res for the scene. OnLoadSucceed then
 * moves the record to the loaded map, makes a main scene active if so requested, and calls the
 * user's callback. Unload asks Res to let a scene go and keeps its name in the unloading map until
 * the success callback erases it. Forget, run on each update, drops records whose scene or load
 * has disappeared without a callback.
 */
#include "resource/scene_manager.h"

#include <filesystem>
#include <map>

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "core/framework_module.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/scene_loader.h"
#include "resource/loader/load_resource_api.h"
#include "resource/res.h"

namespace QL::Resource {
namespace {

// Kept outside the class so that the static accessor works without a module instance; the
// SceneManager constructor fills it.
std::string s_LaunchSceneName;

std::string_view Checked(std::string_view sceneAssetName) {
    return sceneAssetName.empty() ? throw FrameworkException("Invalid sceneAssetName")
                                  : sceneAssetName;
}

// Makes the key of the maps: "levels/Boss.orvex" gives "Boss", and "Boss.v2.orvex" gives
// "Boss.v2". Files of the same name in different directories share a key, so they count as one
// scene. An empty location throws.
std::string SceneNameOf(std::string_view location) {
    return std::filesystem::path(Checked(location)).stem().string();
}

// "levels/Boss" becomes "levels/Boss.orvex", but "levels/Boss.v2" already has an extension and
// stays as it is.
std::string WithExtension(std::string_view location) {
    return std::filesystem::path(location).has_extension()
               ? std::string(location)
               : Utility::Text::Format("{0}.{1}", location, "orvex");
}

}  // namespace

const std::string& ISceneManager::LaunchSceneName() {
    return s_LaunchSceneName;
}

class SceneManager final : public FrameworkModule, public ISceneManager {
public:
    SceneManager() { s_LaunchSceneName = Platform::GetActiveScene().name; }

    [[nodiscard]] int Priority() const override { return 2; }

    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) override { Forget(); }

    void Shutdown() override {
        // The exchange empties the member map before the loop, so a callback that changes the map
        // cannot disturb the iteration. A name that is already unloading is left to the request
        // made for it.
        for (Scenes* scenes : {&m_LoadedSceneAssets, &m_LoadingSceneAssets}) {
            for (const auto& [name, info] : std::exchange(*scenes, {})) {
                if (!m_UnloadingSceneAssets.contains(name)) {
                    Platform::UnloadScene(info.sceneName).Forget();
                }
            }
        }
    }

    // Looks the name up as given, without SceneNameOf: after a load of "levels/Boss.orvex", "Boss"
    // is found and the full location is not. The loading and unloading queries work the same way.
    [[nodiscard]] bool SceneIsLoaded(std::string_view sceneAssetName) const override {
        return m_LoadedSceneAssets.contains(Checked(sceneAssetName));
    }

    [[nodiscard]] bool SceneIsLoading(std::string_view sceneAssetName) const override {
        return m_LoadingSceneAssets.contains(Checked(sceneAssetName));
    }

    [[nodiscard]] bool SceneIsUnloading(std::string_view sceneAssetName) const override {
        return m_UnloadingSceneAssets.contains(Checked(sceneAssetName));
    }

    [[nodiscard]] std::vector<std::string> GetLoadedSceneAssetNames() const override {
        return NamesOf(m_LoadedSceneAssets);
    }

    [[nodiscard]] std::vector<std::string> GetLoadingSceneAssetNames() const override {
        return NamesOf(m_LoadingSceneAssets);
    }

    [[nodiscard]] std::vector<std::string> GetUnloadingSceneAssetNames() const override {
        return NamesOf(m_UnloadingSceneAssets);
    }

    [[nodiscard]] bool HasScene(std::string_view sceneAssetName) const override {
        return Res::HasAsset(Checked(sceneAssetName)) != HasAssetResult::NotExist;
    }

    // The empty SceneInfo makes the scene additive. Unlike LoadAdditionScene, this adds no
    // extension, and a scene already loaded as the main one is passed over instead of throwing.
    void LoadScene(std::string_view sceneAssetName, LoadSceneOptions options) override {
        if (const std::string name = SceneNameOf(sceneAssetName);
            !SceneIsLoaded(name) && !SceneIsLoading(name)) {
            Load(sceneAssetName, {}, std::move(options));
        }
    }

    void UnloadScene(std::string_view sceneAssetName, std::any userData) override {
        // Goes through the engine's name, so a scene that was not loaded here can be unloaded too.
        const std::string sceneName = LoadResourceApi::GetSceneName(Checked(sceneAssetName));
        Unload(KeyOfLoaded(sceneName), sceneName, std::move(userData));
    }

    void LoadAdditionScene(std::string_view location, bool activeOnLoad,
                           SceneCallback callback) override {
        // If the scene is already loaded or loading, the callback is dropped without being called.
        // Being loaded as the main scene throws.
        if (const std::string name = SceneNameOf(location);
            !IsLoadedAs(name, false) && !SceneIsLoading(name)) {
            Load(WithExtension(location), {false, activeOnLoad, std::move(callback)});
        }
    }

    void ChangeMainScene(std::string_view location, bool activeOnLoad,
                         SceneCallback callback) override {
        // What is gone would make an unload below throw, after others had begun.
        Forget();
        // Already being the main scene ends the call: the additive scenes stay and the callback is
        // not called. This comes before the check for running loads, so it holds even while
        // another scene loads.
        if (IsLoadedAs(SceneNameOf(location), true)) {
            return;
        }
        // The loop below reaches loaded scenes only, so an additive load still under way would
        // outlive the change.
        if (!m_LoadingSceneAssets.empty()) {
            throw FrameworkException("Cannot Change Main Scene when other scene is loading");
        }
        // The load may refuse the location on the spot, so it goes first. It ends in a later frame
        // at the earliest, when the additive scenes below are already on their way out.
        Load(WithExtension(location), {true, activeOnLoad, std::move(callback)});
        // Goes through a copy of the names, because Unload erases from the map. The old main scene
        // is left alone here; OnLoadSucceed unloads it if it is the active one when the new scene
        // takes over.
        for (const std::string& name : GetLoadedSceneAssetNames()) {
            if (const SceneInfo& info = m_LoadedSceneAssets.at(name); !info.isMainScene) {
                Unload(name, info.sceneName);
            }
        }
    }

private:
    struct SceneInfo {
        bool isMainScene = false;
        bool activeOnLoaded = false;
        SceneCallback userCallback;
        /// The engine's, which keeps any extension but the scene extension.
        std::string sceneName;
        /// Lasts as long as the resource module keeps the load's callbacks.
        std::weak_ptr<const std::string> load;
        // Empty until the load succeeds. Forget compares it with what the engine finds under
        // sceneName.
        Platform::Handle<Platform::Scene> scene;
    };

    using Scenes = std::map<std::string, SceneInfo, std::less<>>;

    static std::vector<std::string> NamesOf(const Scenes& scenes) {
        std::vector<std::string> names;
        names.reserve(scenes.size());
        for (const auto& [name, info] : scenes) {
            names.push_back(name);
        }
        return names;
    }

    /// A restart, or the engine itself, takes scenes away, and cancels loads, without a word.
    void Forget() {
        // Comparing the scene itself, not just its name, also drops a record whose scene was taken
        // away and replaced by another of the same name.
        std::erase_if(m_LoadedSceneAssets, [](const auto& entry) {
            const SceneInfo& info = entry.second;
            return !info.scene || Platform::FindScene(info.sceneName) != info.scene.Get();
        });
        // The callbacks share ownership of the load's name. Once they are destroyed without having
        // run, the weak pointer expires and the record goes; otherwise it would block
        // ChangeMainScene for good.
        std::erase_if(m_LoadingSceneAssets,
                      [](const auto& entry) { return entry.second.load.expired(); });
    }

    /// Of a loaded scene, by the engine's name; a scene that is not tracked goes by that name.
    [[nodiscard]] std::string KeyOfLoaded(const std::string& sceneName) const {
        // The key loses whatever extension comes last, the engine's name just the scene extension,
        // so the two can differ and the key cannot be used for the look-up.
        for (const auto& [name, info] : m_LoadedSceneAssets) {
            if (info.sceneName == sceneName) {
                return name;
            }
        }
        return sceneName;
    }

    /// Throws when it is loaded as the other kind.
    [[nodiscard]] bool IsLoadedAs(const std::string& name, bool isMainScene) const {
        const auto found = m_LoadedSceneAssets.find(name);
        if (found != m_LoadedSceneAssets.end() && found->second.isMainScene != isMainScene) {
            throw FrameworkException("Invalid Scene type");
        }
        return found != m_LoadedSceneAssets.end();
    }

    void Load(std::string_view location, SceneInfo info, LoadSceneOptions options = {}) {
        // Serves as the map key and, by its address, as the identity of this one load.
        const auto name = std::make_shared<const std::string>(SceneNameOf(location));
        info.load = name;
        info.sceneName = LoadResourceApi::GetSceneName(location);
        // Filed before the request, so that the scene counts as loading at once and a callback
        // finds its record.
        m_LoadingSceneAssets[*name] = std::move(info);
        const LoadSceneCallbacks callbacks(
            [this, name](const auto&...) { OnLoadSucceed(*name); },
            [this, name](const auto&...) { m_LoadingSceneAssets.erase(*name); });
        try {
            Res::LoadScene(location, callbacks, std::move(options));
        } catch (...) {
            // Removes the record only if it still belongs to this call: another load may have been
            // filed under the same name in the meantime.
            if (const auto found = m_LoadingSceneAssets.find(*name);
                found != m_LoadingSceneAssets.end() && found->second.load.lock() == name) {
                m_LoadingSceneAssets.erase(found);
            }
            throw;
        }
    }

    void OnLoadSucceed(const std::string& name) {
        // A record that was forgotten, or a scene the engine no longer has, ends the load here,
        // without the user's callback.
        auto record = m_LoadingSceneAssets.extract(name);
        Platform::Scene* scene = record ? Platform::FindScene(record.mapped().sceneName) : nullptr;
        if (!scene) {
            return;
        }
        record.mapped().scene = scene;
        // A copy, because the unload or the user's callback below may remove the record from the
        // map.
        const SceneInfo info = m_LoadedSceneAssets.insert(std::move(record)).position->second;
        // With "Lobby" active and "Boss" loaded as a main scene with activeOnLoaded, "Boss"
        // becomes active first and "Lobby" is unloaded after it, even if it was not tracked.
        // Without activeOnLoaded, "Lobby" stays loaded and active.
        if (const std::string active = Platform::GetActiveScene().name;
            info.isMainScene && info.activeOnLoaded && active != info.sceneName) {
            Platform::SetActiveScene(info.sceneName);
            Unload(KeyOfLoaded(active), active);
        }
        if (info.userCallback) {
            info.userCallback(*scene);
        }
    }

    /// Takes copies: a caller may pass what belongs to the record that goes.
    void Unload(std::string name, std::string sceneName, std::any userData = {}) {
        // Only a failure is reported before the call returns, and only a success ends the record.
        const UnloadSceneCallbacks callbacks(
            [this, name](const auto&...) { m_UnloadingSceneAssets.erase(name); });
        // The request goes first: if it throws, the scene stays recorded as loaded.
        Res::UnloadScene(sceneName, callbacks, std::move(userData));
        m_LoadedSceneAssets.erase(name);
        m_UnloadingSceneAssets.try_emplace(std::move(name)).first->second.sceneName =
            std::move(sceneName);
    }

    Scenes m_LoadedSceneAssets;
    Scenes m_LoadingSceneAssets;
    Scenes m_UnloadingSceneAssets;
};

QL_REGISTER_TYPE(SceneManager);
// The module table names it without the namespace, and game code may ask for it that way.
QL_REGISTER_TYPE_AS("QL.SceneManager", SceneManager);

}  // namespace QL::Resource
