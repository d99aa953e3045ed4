/*
 * Downloads and installs single resources, and lets a patch push that work aside. UpdateResource
 * notes a request in m_Wanted before it looks at the hold-backs, so that HoldBackOnlyNamed and
 * Resume can ask for it again. m_OnDemandResourcesDownloading keeps the stop sources of what is
 * under way.
 */
#include "resource/patcher/on_demand_updater.h"

#include "base/framework_exception.h"
#include "base/utility/text.h"
#include "platform/async/thread_pool.h"
#include "resource/patcher/sliced_work.h"

namespace QL::Resource {

void OnDemandUpdater::UpdateResource(const ResourceId& id) {
    if (!m_Catalog.IsReady()) {
        throw FrameworkException("ResourceLoader is not ready");
    }
    const auto info = m_Catalog.Table().FindResource(id);
    if (!info || info->IsReady) {
        return;
    }
    m_Wanted.insert(id);
    if (m_IsAllHeldBack || m_HeldBack.contains(id)) {
        return;
    }
    if (const auto [entry, isNew] = m_OnDemandResourcesDownloading.try_emplace(id); isNew) {
        ApplyResourceInGame(*info, entry->second.get_token()).Forget();
    }
}

Platform::Task<> OnDemandUpdater::ApplyResourceInGame(ResourceInfo info, std::stop_token stop) {
    try {
        if (m_Cdn.CdnUri().empty()) {
            throw FrameworkException("No patch has named the CDN yet.");
        }
        co_await m_Cdn.FetchResource(info, stop);
        // The install writes to the disk, so it runs on a worker, with info and manifest captured
        // by value.
        auto installing = Platform::ThreadPool::Run(
            [&sandbox = m_Sandbox, info, manifest = m_Catalog.Table().manifest, stop] {
                sandbox.InstallAlone(info, manifest, stop);
            });
        co_await std::move(installing);
        m_Wanted.erase(info.ResourceId);
        m_Catalog.MarkReady(info.ResourceId);
    } catch (const std::exception& error) {
        // The id stays in m_Wanted, so the next Resume tries it again.
        Platform::Console::Error(
            Utility::Text::Format("Failed to update resource {0}. {1}", info.ResourceId, error));
    }
    m_OnDemandResourcesDownloading.erase(info.ResourceId);
}

void OnDemandUpdater::HoldBack(const ResourceId& id) {
    m_HeldBack.insert(id);
    if (const auto running = m_OnDemandResourcesDownloading.extract(id)) {
        running.mapped().request_stop();
    }
}

void OnDemandUpdater::HoldBackAll() {
    m_IsAllHeldBack = true;
    for (const auto& [id, stop] : std::exchange(m_OnDemandResourcesDownloading, {})) {
        stop.request_stop();
    }
}

void OnDemandUpdater::HoldBackNew() {
    m_IsAllHeldBack = true;
}

void OnDemandUpdater::HoldBackOnlyNamed() {
    m_IsAllHeldBack = false;
    // The set is emptied first because UpdateResource inserts into m_Wanted, which could
    // invalidate this loop. Ids that are ready by now drop out.
    for (const ResourceId& id : std::exchange(m_Wanted, {})) {
        UpdateResource(id);
    }
}

void OnDemandUpdater::Resume() {
    // A first patch holds back every file of the sandbox.
    if (!m_HeldBack.empty()) {
        FreeOnWorker(std::exchange(m_HeldBack, {}));
    }
    HoldBackOnlyNamed();
}

void OnDemandUpdater::Reset() {
    HoldBackAll();
    // Cleared before Resume lifts the hold-back; otherwise it would start the stopped downloads
    // again.
    m_Wanted.clear();
    Resume();
}

}  // namespace QL::Resource
