#pragma once

#include <functional>
#include <stop_token>
#include <unordered_set>

#include "platform/async/task.h"
#include "resource/catalog/resource_catalog.h"
#include "resource/storage/sandbox.h"

namespace QL::Resource {

/// Tells a file of the sandbox that rotted in place, keeping its length, from one that failed to
/// load for a reason of its own, and has it fetched again. Only a load that failed hashes, so a
/// healthy launch reads no file twice. Main thread only.
class DamageRepair {
public:
    /// `updateResource` fetches an on-demand resource.
    DamageRepair(ResourceCatalog& catalog, Sandbox& sandbox,
                 std::function<void(const ResourceInfo&)> updateResource)
        : m_Catalog(catalog), m_Sandbox(sandbox), m_UpdateResource(std::move(updateResource)) {}
    DamageRepair(const DamageRepair&) = delete;
    DamageRepair& operator=(const DamageRepair&) = delete;
    /// A check that still waits for its worker then ends where it waits.
    ~DamageRepair() { m_Life.request_stop(); }

    /// Starts the application again, whose patch fetches what is missing. Without it, the next
    /// start does.
    void SetRelaunch(std::function<void()> relaunch) { m_Relaunch = std::move(relaunch); }

    /// Whether the file of `info`, which failed to load, is not what its manifest describes. Then
    /// it has been dropped, its record is not ready, and it is on its way back: an on-demand
    /// resource at once, a prerequisite by this launch's patch when none has started yet, and
    /// otherwise by a relaunch. True also when the record changed meanwhile, which calls for a new
    /// look-up. Throws FrameworkException for a file that rotted again after it was fetched anew:
    /// that one is dropped and left to the next start, and its record stays, so that its loads
    /// fail with the reason.
    Platform::Task<bool> Check(ResourceInfo info) {
        return Examine(std::move(info), m_Life.get_token());
    }

    /// For a file that has loaded well, so that it counts as healed.
    void NoteSound(const ResourceInfo& info);

private:
    Platform::Task<bool> Examine(ResourceInfo info, std::stop_token life);
    /// Whether the table still has the very record of `info`, ready.
    [[nodiscard]] bool IsCurrent(const ResourceInfo& info) const;
    void Heal(const ResourceInfo& info);

    ResourceCatalog& m_Catalog;
    Sandbox& m_Sandbox;
    std::function<void(const ResourceInfo&)> m_UpdateResource;
    std::function<void()> m_Relaunch;
    /// Those that NoteSound has passed on.
    std::unordered_set<ResourceId> m_Sound;
    std::stop_source m_Life;
};

}  // namespace QL::Resource
