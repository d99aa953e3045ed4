/*
 * Carries one load request from its creation to its report. Create fills a pooled task and gives
 * it its own copy of the callbacks. OnSucceed and OnFailed mark the task done and drop its archive
 * leases before they call out, and Clear readies the object for its next use.
 */
#include "resource/loader/load_asset_task.h"

#include "base/reference_pool.h"
#include "platform/runtime/console.h"

namespace QL::Resource {

float SecondsSince(Platform::DateTime start) {
    return std::chrono::duration<float>(Platform::Clock::UtcNow() - start).count();
}

Pooled<LoadAssetTask> LoadAssetTask::Create(std::string assetName, bool isScene,
                                            const LoadAssetCallbacks& callbacks,
                                            LoadAssetOptions options) {
    static int s_Serial = 0;
    auto task = ReferencePool::Acquire<LoadAssetTask>();
    task->Initialize(++s_Serial, {}, options.priority, std::move(options.userData));
    task->m_AssetName = std::move(assetName);
    task->m_AssetType = options.assetType;
    task->m_IsScene = isScene;
    task->m_Callbacks = std::make_shared<const LoadAssetCallbacks>(callbacks);
    return task;
}

template <class Callback, class... Details>
void LoadAssetTask::Report(Callback LoadAssetCallbacks::* callback,
                           const Details&... details) const {
    // The local copy keeps the callbacks alive if the one being called ends the task, since Clear
    // drops the task's own. The name and the user data are passed as copies for the same reason. A
    // callback that was not set is skipped.
    if (const auto callbacks = m_Callbacks; *callbacks.*callback) {
        Platform::Console::Guard([&] {
            (*callbacks.*callback)(std::string(m_AssetName), details..., std::any(UserData()));
        });
    }
}

void LoadAssetTask::OnSucceed(const AssetHandle& asset) {
    SetDone(true);
    Archives.clear();
    Report(&LoadAssetCallbacks::LoadAssetSuccessCallback, asset, SecondsSince(StartTime));
}

void LoadAssetTask::OnFailed(const LoadError& error) {
    SetDone(true);
    Archives.clear();
    Report(&LoadAssetCallbacks::LoadAssetFailureCallback, error.Status(),
           std::string(error.what()));
}

void LoadAssetTask::OnProgress(float progress) const {
    Report(&LoadAssetCallbacks::LoadAssetUpdateCallback, progress);
}

// The asset type and the scene flag may stay, because Create overwrites both.
void LoadAssetTask::Clear() {
    TaskBase::Clear();
    Check = {};
    MayStandIn = false;
    Requested.clear();
    Archives.clear();
    m_AssetName.clear();
    m_Callbacks.reset();
}

}  // namespace QL::Resource
