#pragma once

#include "platform/async/completion_source.h"
#include "resource/patcher/on_demand_updater.h"
#include "resource/resource_events.h"

namespace QL::Resource {

/// Brings the sandbox up to what the CDN has published. Loads go by the old table until the new
/// version is whole on the disk; those of files that are being replaced wait. Main thread only.
class Patcher {
public:
    /// Gets the event and download modules. The arguments outlive every worker.
    Patcher(ResourceCatalog& catalog, ResourceStorage& storage, Sandbox& sandbox);
    ~Patcher() { Shutdown(); }

    /// Does nothing while a patch is running. Throws on a platform that the CDN has no folder for;
    /// any other failure is logged and ends the patch as Failed.
    void StartPatch(std::string cdnUri);

    void UpdateResource(const ResourceInfo& resInfo) {
        m_OnDemand.UpdateResource(resInfo.ResourceId);
    }

    /// The prerequisites that the patch has to download. Emptied when it completes.
    [[nodiscard]] const std::vector<ResourceInfo>& UpdateList() const { return m_UpdateList; }
    [[nodiscard]] std::uint64_t UpdateFileLength() const;

    /// Runs `action` while nothing else works on the sandbox or the download cache. A patch that
    /// was running starts over afterwards.
    void Interrupt(const std::function<void()>& action);

    /// Ends once no patch runs: at once, or after the Evt_PatchStateChanged that ends the patch
    /// that is running, also when an Interrupt has started it over meanwhile. Cancelled by
    /// Shutdown.
    [[nodiscard]] Platform::Task<> UntilIdle() const;

    /// Ends the patch without an event, and forgets the on-demand downloads.
    void Shutdown();

private:
    /// The CDN's manifest, and what follows from it.
    struct Target;

    Platform::Task<> Run(std::stop_token stop);
    Platform::Task<PatchState> Patch(std::stop_token stop);
    Platform::Task<std::shared_ptr<Target>> FetchTarget(std::stop_token stop);
    /// Whether the table holds every prerequisite of the sandbox that it names.
    Platform::Task<bool> HoldsEveryPrerequisite(std::stop_token stop);
    Platform::Task<> StartPatchDownload(std::stop_token stop);
    Platform::Task<> ApplyResources(std::shared_ptr<Target> target, std::stop_token stop);

    /// Ends the patch without an event, and waits until no worker writes any more. On-demand
    /// downloads go on after the next Interrupt or patch. Answers whether a patch was running.
    bool Stop();

    void Fire(Pooled<Event::GameEventArgs> e);

    ResourceCatalog& m_Catalog;
    ResourceStorage& m_Storage;
    Sandbox& m_Sandbox;
    Event::IEventManager& m_Events;
    CdnClient m_Cdn;
    OnDemandUpdater m_OnDemand{m_Catalog, m_Sandbox, m_Cdn};
    std::vector<ResourceInfo> m_UpdateList;
    /// Of the patch that is running.
    std::optional<std::stop_source> m_Stop;
    /// Given its result once that patch has told its end.
    Platform::CompletionSource<> m_Ended;
};

}  // namespace QL::Resource
