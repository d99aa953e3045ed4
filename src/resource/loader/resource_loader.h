#pragma once

#include "resource/loader/load_asset_agent.h"

namespace QL::Resource {

/// Turns requests for assets and scenes into tasks, and drives them. Main thread only. It must not
/// be destroyed from inside one of its callbacks; Shutdown may be called there.
class ResourceLoader {
public:
    /// Gets the object-pool module. `updateResource` starts the download of an on-demand resource.
    /// A file of the sandbox that does not load goes to `repair`.
    ResourceLoader(ResourceCatalog& catalog, ResourceStorage& storage, DamageRepair& repair,
                   std::function<void(const ResourceInfo&)> updateResource,
                   const CreateParameters& parameters);

    /// What is not there, or is a binary, fails before the call returns.
    void LoadAsset(std::string assetName, const LoadAssetCallbacks& callbacks,
                   LoadAssetOptions options);
    void LoadScene(std::string sceneAssetName, const LoadSceneCallbacks& callbacks,
                   LoadSceneOptions options);

    void UnloadAsset(const AssetHandle& asset) { m_Context.assets.Unspawn(asset); }
    void UnloadScene(const std::string& sceneAssetName, const UnloadSceneCallbacks& callbacks,
                     std::any userData);

    void Update(float elapseSeconds, float realElapseSeconds);

    /// Ends every load without a callback, and takes no more. What is loaded stays.
    void Cancel();
    [[nodiscard]] std::stop_token CancellationToken() const { return m_Stop.get_token(); }

    /// Cancels, and destroys both pools with all that they hold.
    void Shutdown();

private:
    void Add(Pooled<LoadAssetTask> task);

    LoadContext m_Context;
    TaskPool<LoadAssetTask> m_AssetTaskPool;
    std::stop_source m_Stop;
    /// Declared last: it may fire at once.
    std::stop_callback<std::function<void()>> m_OnCancellation;
};

}  // namespace QL::Resource
