/*
 * Carries one asset or scene task from look-up to result. Advance is tried at the start and again
 * on each update until the resources are ready, no other agent loads the same thing and all
 * archives are open; then Load runs as a coroutine. An empty m_LoadingName means that the agent is
 * still waiting, and the set of loading names shared through the context keeps two agents off one
 * asset. When the catalog's generation moves, what was looked up is void and the task starts over.
 */
#include "resource/loader/load_asset_agent.h"

#include <algorithm>

#include "base/utility/text.h"
#include "platform/scene/scene_loader.h"

namespace QL::Resource {
namespace {

using Utility::Text::Format;
using enum LoadResourceStatus;

/// The slash keeps a scene's name apart from the assets'.
std::string LoadingNameOf(const LoadAssetTask& task) {
    // Scene assets that share a scene name get the same loading name, so they load one after
    // another, and the later one meets the check in TryFinishAtOnce.
    if (task.IsScene()) {
        return "/" + LoadResourceApi::GetSceneName(task.AssetName());
    }
    return PoolName(task.AssetName(), task.Check.resources.front()->Revision);
}

int Raised(int priority, int by) {
    // Adds without overflow: 5 raised by 2 is 7, and the largest int stays as it is. `by` must not
    // be negative.
    return std::min(priority, std::numeric_limits<int>::max() - by) + by;
}

}  // namespace

void LoadContext::Check(LoadAssetTask& task) const {
    task.Check = catalog.CheckAsset(task.AssetName(), task.MayStandIn);
    // Remembered so that Advance and Load can tell whether the catalog has changed since this
    // look-up.
    task.CheckGeneration = catalog.Generation();
    if (task.Check.result == CheckAssetResult::NotExist) {
        throw LoadError(NotExist,
                        Format(task.IsScene() ? "File not found. {0}" : "Check Asset {0} Failed.",
                               task.AssetName()));
    }
    if (task.Check.resources.front()->IsLoadFromBinary()) {
        throw LoadError(TypeError, Format("asset {0} type not matched.", task.AssetName()));
    }
    for (const auto& info : task.Check.resources) {
        // Each name and revision is requested once per task, however often the look-up is
        // repeated. A resource that is being replaced is not requested.
        if (!info->IsReady && !info->IsBeingReplaced &&
            task.Requested.insert(PoolName(info->ResourceId.FullName(), info->Revision)).second) {
            updateResource(*info);
        }
    }
}

StartTaskStatus LoadAssetAgent::Start(LoadAssetTask& task) {
    m_Task = &task;
    task.StartTime = Platform::Clock::UtcNow();
    return Advance();
}

void LoadAssetAgent::Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) {
    // No load is running, so the wait is tried again. The returned status can be ignored, as the
    // task itself is told when it succeeds or fails.
    if (m_LoadingName.empty()) {
        Advance();
    } else {
        m_Task->OnProgress(*m_Progress);
    }
}

StartTaskStatus LoadAssetAgent::Advance() {
    LoadAssetTask& task = *m_Task;
    std::optional<LoadError> failure;
    try {
        // The old leases last until there are new ones, so that what is still needed stays open.
        ArchiveLeases outdated;
        if (task.CheckGeneration != m_Context.catalog.Generation()) {
            outdated = std::exchange(task.Archives, {});
            m_Context.Check(task);
        }
        if (task.Check.result == CheckAssetResult::NotReady) {
            return StartTaskStatus::HasToWait;
        }
        std::string name = LoadingNameOf(task);
        // Another agent is loading the same thing. Once it has finished, the next attempt finds
        // the result through TryFinishAtOnce.
        if (m_Context.loadingAssetNames.contains(name)) {
            return StartTaskStatus::HasToWait;
        }
        // Comes before the archives, so that an asset which is already loaded takes no leases and
        // opens nothing.
        if (TryFinishAtOnce(name)) {
            return StartTaskStatus::Done;
        }
        if (!HoldsAllArchives()) {
            return StartTaskStatus::HasToWait;
        }
        // Entered before Load starts, because Load may finish within the call and takes the name
        // out again.
        m_LoadingName = *m_Context.loadingAssetNames.insert(std::move(name)).first;
        m_Progress = std::make_shared<std::atomic<float>>(0);
        m_Stop = {};
        Load(m_Stop.get_token()).Forget();
        return task.Done() ? StartTaskStatus::Done : StartTaskStatus::CanResume;
    } catch (const LoadError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure.emplace(DependencyError, error.what());
    }
    task.OnFailed(*failure);
    return StartTaskStatus::Done;
}

bool LoadAssetAgent::TryFinishAtOnce(const std::string& name) {
    if (m_Task->IsScene()) {
        const std::string sceneName = LoadResourceApi::GetSceneName(m_Task->AssetName());
        const std::optional<std::string> loadedFrom = m_Context.assets.SceneAssetNameOf(sceneName);
        // An empty `loadedFrom` also differs from the asset name. A scene of this name that was
        // loaded from elsewhere, or not through this pool, is therefore refused rather than taken
        // for the one asked for.
        if (loadedFrom != m_Task->AssetName() && Platform::FindScene(sceneName)) {
            throw LoadError(AssetError, Format("Another scene named '{0}' is loaded.", sceneName));
        }
        if (loadedFrom) {
            m_Task->OnSucceed(nullptr);
        }
        return loadedFrom.has_value();
    }
    const AssetHandle asset = m_Context.assets.Spawn(name);
    if (asset) {
        Succeed(asset);
    }
    return static_cast<bool>(asset);
}

bool LoadAssetAgent::HoldsAllArchives() {
    const auto& resources = m_Task->Check.resources;
    // The leases are taken on the first attempt and kept in the task; later attempts only look at
    // how far they are.
    if (m_Task->Archives.empty()) {
        if (std::ranges::any_of(resources, &ResourceInfo::IsLoadFromBinary)) {
            throw LoadError(DependencyError, "Add Resource Task Failed.");
        }
        for (const auto& info : resources) {
            // Dependencies rank above the asset's own archive, and both above the task: priority 5
            // gives 7 and 6.
            const int priority = Raised(m_Task->Priority(), info == resources.front() ? 1 : 2);
            m_Task->Archives.push_back(m_Context.archives.Lease(*info, priority));
        }
    }
    bool areAllOpen = true;
    // The loop goes on past an archive that is not open yet, so that a failure further along is
    // reported without waiting for it.
    for (const auto& lease : m_Task->Archives) {
        if (lease->Failure()) {
            throw LoadError(*lease->Failure());
        }
        areAllOpen &= static_cast<bool>(lease->Archive());
    }
    return areAllOpen;
}

Platform::Task<> LoadAssetAgent::Load(std::stop_token stop) {
    LoadAssetTask& task = *m_Task;
    const auto archive = task.Archives.front()->Archive();
    AssetHandle asset;
    std::optional<LoadError> failure;
    try {
        if (task.IsScene()) {
            const auto scene = co_await LoadResourceApi::LoadSceneAsync(archive, task.AssetName(),
                                                                        m_Progress, stop);
            // The pool gets its own copy of the leases, so the archives stay open after the task
            // has dropped its own.
            m_Context.assets.RegisterScene(task.AssetName(), *scene, task.Archives);
        } else {
            asset = co_await LoadResourceApi::LoadAssetAsync(archive, task.AssetName(), m_Progress);
            m_Context.assets.Register(m_LoadingName, asset, task.Archives);
        }
    } catch (const LoadError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure.emplace(AssetError, error.what());
    }
    // An archive that opens may still hold bytes that rotted. A damaged file changes the record.
    if (failure && task.CheckGeneration == m_Context.catalog.Generation()) {
        auto checking = m_Context.repair.Check(*task.Check.resources.front());
        try {
            co_await std::move(checking);
        } catch (const std::exception& error) {
            failure.emplace(AssetError, error.what());
        }
    }
    // Frees the name before any callback runs, for others who wait on it. It also makes Update
    // call Advance again if the failure below goes unreported.
    EndLoading();

    if (!failure) {
        m_Context.repair.NoteSound(*task.Check.resources.front());
        task.OnProgress(1);
        // The progress callback may have cancelled the load. Reset has then made m_Task null,
        // which Succeed would read.
        if (!stop.stop_requested()) {
            Succeed(asset);
        }
    } else if (task.CheckGeneration == m_Context.catalog.Generation()) {
        task.OnFailed(*failure);
    }
    // Otherwise a patch may have pulled the file from under its archive. The next update tries
    // again.
}

// The asset has been spawned for this task.
void LoadAssetAgent::Succeed(const AssetHandle& asset) {
    // A null type accepts anything. A scene arrives with an empty asset, so its task must not name
    // a type, or the empty handle would be dereferenced.
    const Platform::Type* type = m_Task->AssetType();
    if (type && !type->IsAssignableFrom(Platform::DynamicTypeOf(*asset))) {
        // The task does not receive the asset, so the use counted for it goes back.
        m_Context.assets.Unspawn(asset);
        m_Task->OnFailed(LoadResourceApi::AssetFailure(m_Task->AssetName()));
    } else {
        m_Task->OnSucceed(asset);
    }
}

void LoadAssetAgent::EndLoading() {
    // The name is emptied as it is taken out, so that Reset can call this again after a finished
    // load.
    m_Context.loadingAssetNames.erase(std::exchange(m_LoadingName, {}));
}

void LoadAssetAgent::Reset() {
    // The stop comes first, so that a load under way can see it before its name is freed and the
    // task is let go.
    m_Stop.request_stop();
    EndLoading();
    m_Task = nullptr;
}

}  // namespace QL::Resource
