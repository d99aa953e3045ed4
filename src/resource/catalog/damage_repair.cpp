/*
 * Finds out whether a sandbox file that failed to load has rotted on disk, then drops it and sets
 * its replacement going. Examine hashes and deletes on pool workers, and changes the catalog and
 * m_Sound between those waits. As the table may change during the hashing, it asks IsCurrent both
 * before and after. NoteSound closes the circle once a file loads again, so that later damage
 * counts as a first case.
 */
#include "resource/catalog/damage_repair.h"

#include "base/framework_exception.h"
#include "platform/async/thread_pool.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"
#include "resource/storage/resource_storage.h"

namespace QL::Resource {
namespace {

using Platform::Format;
namespace ThreadPool = Platform::ThreadPool;

enum class Finding { Intact, Damaged, DamagedAgain };

std::string Describe(const ResourceInfo& info) {
    return info.UseFileSystem() ? Format("'{0}' in '{1}'", info.ResourceId.FullName(),
                                         ResourceStorage::RelativePathOf(info))
                                : Format("'{0}'", ResourceStorage::RelativePathOf(info));
}

}  // namespace

// MarkUnready gives a record a new revision, so a check begun before it fails here even if the
// record is ready again by then.
bool DamageRepair::IsCurrent(const ResourceInfo& info) const {
    const auto now = m_Catalog.Table().FindResource(info.ResourceId);
    return now && now->IsReady && now->InSandbox && now->Revision == info.Revision &&
           now->IsSameFile(info);
}

Platform::Task<bool> DamageRepair::Examine(ResourceInfo info, std::stop_token /*life*/) {
    if (!info.InSandbox) {
        co_return false;
    }
    if (!IsCurrent(info)) {
        co_return true;
    }
    auto hashing = ThreadPool::Run([&sandbox = m_Sandbox, info] {
        return sandbox.IsIntact(info)     ? Finding::Intact
               : sandbox.WasDamaged(info) ? Finding::DamagedAgain
                                          : Finding::Damaged;
    });
    const Finding finding = co_await std::move(hashing);
    // An intact file answers false: its load failed for another reason. A damaged one whose record
    // has changed meanwhile answers true and is left alone, since the finding is about the earlier
    // record.
    if (finding == Finding::Intact || !IsCurrent(info)) {
        co_return finding != Finding::Intact;
    }
    // The record stays as it is for a file that rotted again, so that its loads fail instead of
    // fetching it once more; the next start does.
    if (finding == Finding::Damaged) {
        m_Catalog.MarkUnready(info.ResourceId, false);
    }
    // Without this, NoteSound would skip the file that replaces this one, as its id would still
    // count as passed on.
    m_Sound.erase(info.ResourceId);
    auto dropping = ThreadPool::Run([&sandbox = m_Sandbox, info] { sandbox.DropDamaged(info); });
    co_await std::move(dropping);
    if (finding == Finding::DamagedAgain) {
        throw FrameworkException(
            Format("{0} was damaged on this device again after it had been fetched anew, so the "
                   "launch stops here: the device's storage may be failing. It is fetched again at "
                   "the next start.",
                   Describe(info)));
    }
    // Only now that the drop has ended, so that it cannot take away the file fetched in its place.
    Heal(info);
    co_return true;
}

void DamageRepair::Heal(const ResourceInfo& info) {
    const auto warn = [&](std::string_view how) {
        Platform::Console::Warning(
            Format("{0} was damaged on this device: its bytes are not those that were published. "
                   "It is dropped, and fetched again {1}.",
                   Describe(info), how));
    };
    if (info.UpdateTag == UpdateTag::OnDemand) {
        warn("now");
        m_UpdateResource(info);
    } else if (!m_Catalog.knowsCdn) {
        warn("by this launch's patch");
    } else if (m_Relaunch) {
        warn("by the patch of a new start, which begins now");
        m_Relaunch();
    } else {
        warn("by the patch of the next start");
    }
}

void DamageRepair::NoteSound(const ResourceInfo& info) {
    // The insertion comes last, so an id is remembered only when there is damage to forget, and a
    // second good load starts no worker.
    if (!info.InSandbox || !m_Sandbox.HasNotedDamage() || !m_Sound.insert(info.ResourceId).second) {
        return;
    }
    ThreadPool::Run([&sandbox = m_Sandbox, info] {
        Platform::Console::Guard([&] { sandbox.ForgetDamage(info); });
    }).Forget();
}

}  // namespace QL::Resource
