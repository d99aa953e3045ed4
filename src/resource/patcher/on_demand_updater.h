#pragma once

#include <unordered_map>
#include <unordered_set>

#include "resource/catalog/resource_catalog.h"
#include "resource/patcher/cdn_client.h"
#include "resource/storage/sandbox.h"

namespace QL::Resource {

/// Fetches single resources when loads need them, and keeps out of a patch's way. A failure is
/// logged, and the resource stays not ready until it is asked for again. Main thread only.
class OnDemandUpdater {
public:
    OnDemandUpdater(ResourceCatalog& catalog, Sandbox& sandbox, CdnClient& cdn)
        : m_Catalog(catalog), m_Sandbox(sandbox), m_Cdn(cdn) {}

    /// Does nothing for a resource that is ready or on its way.
    void UpdateResource(const ResourceId& id);

    /// Takes those resources, or all, off the network and the disk until Resume. A worker that is
    /// installing one of them is only told to stop.
    void HoldBack(const ResourceId& id);
    void HoldBackAll();
    /// Keeps back what is asked for from now on, and lets what is under way go on.
    void HoldBackNew();

    /// Ends HoldBackAll or HoldBackNew but keeps back those given to HoldBack, and asks again for
    /// the others that were asked for meanwhile.
    void HoldBackOnlyNamed();

    /// Asks again, by the table as it is now, for whatever was asked for and has not come.
    void Resume();

    /// Stops everything, and forgets what was asked for.
    void Reset();

private:
    Platform::Task<> ApplyResourceInGame(ResourceInfo info, std::stop_token stop);

    ResourceCatalog& m_Catalog;
    Sandbox& m_Sandbox;
    CdnClient& m_Cdn;
    std::unordered_set<ResourceId> m_Wanted;
    std::unordered_map<ResourceId, std::stop_source> m_OnDemandResourcesDownloading;
    std::unordered_set<ResourceId> m_HeldBack;
    bool m_IsAllHeldBack = false;
};

}  // namespace QL::Resource
