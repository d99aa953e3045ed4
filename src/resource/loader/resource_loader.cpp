/*
 * Takes requests for assets and scenes, checks them, and queues them as tasks for a fixed set of
 * agents that share one context. Both kinds of request pass through Add, which either reports a
 * failure at once or hands the task to the pool. Update then drives the task pool and the archive
 * pool. Cancel closes the entrance and ends the loads, and Shutdown goes on to destroy the pools.
 */
#include "resource/loader/resource_loader.h"

#include "base/utility/text.h"
#include "core/framework_entry.h"
#include "platform/scene/scene_loader.h"
#include "resource/scene_manager.h"

namespace QL::Resource {
namespace {

ObjectPool::IObjectPoolManager& Pools() {
    return FrameworkEntry::GetModule<ObjectPool::IObjectPoolManager>();
}

}  // namespace

ResourceLoader::ResourceLoader(ResourceCatalog& catalog, ResourceStorage& storage,
                               DamageRepair& repair,
                               std::function<void(const ResourceInfo&)> updateResource,
                               const CreateParameters& parameters)
    : m_Context{.catalog = catalog,
                .repair = repair,
                .updateResource = std::move(updateResource),
                .assets{Pools(), parameters},
                .archives{storage, repair, Pools(), parameters}},
      m_OnCancellation(parameters.CancellationToken, [this] { Cancel(); }) {
    // If the caller's token was already cancelled, Cancel has run by now, before there was an
    // agent. The agents are still added, but Add turns every request away.
    for (int i = 0; i < parameters.ConcurrentLoadCount; ++i) {
        m_AssetTaskPool.AddAgent(std::make_unique<LoadAssetAgent>(m_Context));
    }
}

void ResourceLoader::LoadAsset(std::string assetName, const LoadAssetCallbacks& callbacks,
                               LoadAssetOptions options) {
    Add(LoadAssetTask::Create(std::move(assetName), false, callbacks, std::move(options)));
}

void ResourceLoader::LoadScene(std::string sceneAssetName, const LoadSceneCallbacks& callbacks,
                               LoadSceneOptions options) {
    // A scene travels as an asset load, so this adapter drops the asset handle that a scene's
    // callback does not take. It holds a copy of that callback, because the load outlasts this
    // call.
    const LoadAssetCallbacks asAsset(
        [onSuccess = callbacks.LoadSceneSuccessCallback](
            const std::string& name, const AssetHandle&, float duration, const std::any& userData) {
            onSuccess(name, duration, userData);
        },
        callbacks.LoadSceneFailureCallback, callbacks.LoadSceneUpdateCallback);
    Add(LoadAssetTask::Create(
        std::move(sceneAssetName), true, asAsset,
        {.priority = options.priority, .userData = std::move(options.userData)}));
}

void ResourceLoader::Add(Pooled<LoadAssetTask> task) {
    if (m_Stop.stop_requested()) {
        return;
    }
    task->MayStandIn = m_Context.catalog.isLaunching;
    try {
        m_Context.Check(*task);
    } catch (const LoadError& error) {
        // The task is not in the pool yet, so the failure callback runs inside the caller's
        // LoadAsset or LoadScene. Other exceptions from Check go on to the caller.
        task->OnFailed(error);
        return;
    }
    m_AssetTaskPool.AddTask(std::move(task));
}

void ResourceLoader::UnloadScene(const std::string& sceneAssetName,
                                 const UnloadSceneCallbacks& callbacks, std::any userData) {
    // The launch scene comes from no asset, and a scene outlasts the loader that brought it.
    const std::string sceneName = LoadResourceApi::GetSceneName(sceneAssetName);
    // ReleaseScene has to come first: the tests stop at the first that settles the matter, and a
    // scene that the platform finds must still be released from the pool.
    if (!m_Context.assets.ReleaseScene(sceneName) && !Platform::FindScene(sceneName) &&
        sceneName != ISceneManager::LaunchSceneName()) {
        throw FrameworkException(
            Utility::Text::Format("Can not find asset of scene '{0}'.", sceneAssetName));
    }
    LoadResourceApi::UnloadScene(sceneAssetName, callbacks, std::move(userData),
                                 CancellationToken())
        .Forget();
}

void ResourceLoader::Update(float elapseSeconds, float realElapseSeconds) {
    m_AssetTaskPool.Update(elapseSeconds, realElapseSeconds);
    m_Context.archives.Update(elapseSeconds, realElapseSeconds);
}

void ResourceLoader::Cancel() {
    // Stopping comes first, so that a load requested while the pools are being emptied is turned
    // away by Add.
    m_Stop.request_stop();
    m_AssetTaskPool.Shutdown();
    m_Context.archives.Cancel();
}

// The loads must end before the pools that they work with are destroyed.
void ResourceLoader::Shutdown() {
    Cancel();
    m_Context.assets.Shutdown();
    m_Context.archives.Shutdown();
}

}  // namespace QL::Resource
