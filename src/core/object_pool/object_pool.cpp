/*
 * Keeps objects for reuse: it hands out a free one by name, counts its users, and lets go of
 * unused ones by age, by capacity or by a caller's choice. Each object is filed by its target's
 * identity, which owns it, and by name for spawning. Removal goes through Drop, which runs the
 * object's own Release and so may re-enter the pool. For that reason a pass first notes tickets
 * and then looks each one up again before it drops it. An object must be registered before it can
 * be spawned, and each spawn needs its own unspawn before the object can be released by a pass.
 */
#include "core/object_pool/object_pool.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include "base/collections/multi_dictionary.h"
#include "base/type_name_pair.h"
#include "base/utility/text.h"
#include "platform/runtime/scope_exit.h"

namespace QL::ObjectPool {
namespace {

using Platform::DateTime;
using Utility::Text::Format;

/// An expire time beyond this, some 30,000 years, never comes.
constexpr float LongestExpireTime = 1e12F;

const void* IdentityOf(const PoolTarget& target) {
    return target.Identity() ? target.Identity() : throw FrameworkException("Target is invalid.");
}

/// Names an object across calls into other code, which may release it and reuse its record. The
/// serial comes first, as an unspawn reads it beside the spawn count.
struct Ticket {
    // Counts up from 1 with each registration, so it tells an object from a later one at the same
    // address, and a default ticket matches none.
    std::uint64_t serial = 0;
    const void* target = nullptr;
};

}  // namespace

struct ObjectPoolBase::Object {
    // The virtual veto is asked last, and only of an object that is unused and unlocked.
    [[nodiscard]] bool CanRelease() const {
        return spawnCount == 0 && !object->Locked() && object->CustomCanReleaseFlag();
    }

    // Compared from left to right: priority 0 used at 10:00 goes before priority 1 used at 9:00.
    // Equal priorities go by the older use, and equal times by the earlier registration.
    [[nodiscard]] auto ReleaseOrder() const {
        return std::tuple(object->Priority(), object->LastUseTime(), ticket.serial);
    }

    // What a spawn and an unspawn read comes first, to share as few cache lines as it can.
    Pooled<ObjectBase> object;
    int spawnCount = 0;
    Ticket ticket;
    /// The name that it is filed under, whatever the object does with its own.
    std::string name;
};

struct ObjectPoolBase::State {
    // Null once the object has left, even if its target has been registered again since.
    [[nodiscard]] Object* Find(Ticket ticket) const {
        Object* found = objectMap.Find(ticket.target);
        return found && found->ticket.serial == ticket.serial ? found : nullptr;
    }

    // With multi-spawn the first object under the name is taken however many users it has, so
    // others of that name are not reached while it stays.
    [[nodiscard]] Object* FindSpawnable(std::string_view name) const {
        if (const auto named = objects.TryGetValue(name)) {
            for (Object* object : *named) {
                if (allowMultiSpawn || object->spawnCount == 0) {
                    return object;
                }
            }
        }
        return nullptr;
    }

    // An object last used at or before this has expired: with an expire time of 60 at 12:00:00 the
    // limit is 11:59:00. A huge or infinite time cannot be turned into clock ticks, so it gives
    // the earliest date instead.
    [[nodiscard]] DateTime ExpiryLimit() const {
        using namespace std::chrono;
        return expireTime >= LongestExpireTime
                   ? DateTime::min()
                   : Platform::Clock::UtcNow() -
                         duration_cast<DateTime::duration>(duration<double>(expireTime));
    }

    TypeNamePair key;
    bool allowMultiSpawn = false;
    float autoReleaseInterval = 0;
    int capacity = DefaultCapacity;
    float expireTime = DefaultExpireTime;
    int priority = DefaultPriority;
    // Seconds counted by Update since the last pass of whatever kind.
    float autoReleaseTime = 0;

    // Owns the objects. The name index below points at its values, so an entry must leave that
    // index before it leaves here.
    InsertionOrderedMap<const void*, Object> objectMap;
    FrameworkMultiDictionary<std::string, Object*> objects;
    std::uint64_t lastSerial = 0;

    /// A pass takes these for as long as it runs, so that one inside it works on lists of its own.
    std::vector<const Object*> cachedCandidates;
    std::vector<Ticket> cachedTickets;
    bool isInPass = false;
    bool isCapacityPassDue = false;
    bool isShuttingDown = false;
};

ObjectPoolBase::ObjectPoolBase(const Platform::Type& objectType, bool allowMultiSpawn,
                               const ObjectPoolOptions& options)
    : m_State(std::make_shared<State>()) {
    m_State->key = TypeNamePair(objectType, options.name);
    m_State->allowMultiSpawn = allowMultiSpawn;
    // With no interval given, a pass comes once per expire time. At 60 seconds, an object last
    // used at second 1 expires at 61 but may stay until the pass at 120.
    SetAutoReleaseInterval(options.autoReleaseInterval.value_or(options.expireTime));
    SetCapacity(options.capacity);
    SetExpireTime(options.expireTime);
    SetPriority(options.priority);
}

const std::string& ObjectPoolBase::Name() const {
    return m_State->key.Name();
}

std::string ObjectPoolBase::FullName() const {
    return m_State->key.ToString();
}

const Platform::Type& ObjectPoolBase::ObjectType() const {
    return m_State->key.Type();
}

int ObjectPoolBase::Count() const {
    return m_State->objectMap.Count();
}

int ObjectPoolBase::CanReleaseCount() const {
    return static_cast<int>(std::ranges::count_if(
        m_State->objectMap, [](const auto& entry) { return entry.second.CanRelease(); }));
}

bool ObjectPoolBase::AllowMultiSpawn() const {
    return m_State->allowMultiSpawn;
}

float ObjectPoolBase::AutoReleaseInterval() const {
    return m_State->autoReleaseInterval;
}

void ObjectPoolBase::SetAutoReleaseInterval(float seconds) {
    m_State->autoReleaseInterval = seconds;
}

int ObjectPoolBase::Capacity() const {
    return m_State->capacity;
}

void ObjectPoolBase::SetCapacity(int capacity) {
    if (capacity < 0) {
        throw FrameworkException("Capacity is invalid.");
    }
    // A raised capacity starts a pass too; while the count is within it, only expired objects go.
    if (std::exchange(m_State->capacity, capacity) != capacity) {
        Release();
    }
}

float ObjectPoolBase::ExpireTime() const {
    return m_State->expireTime;
}

void ObjectPoolBase::SetExpireTime(float seconds) {
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(seconds >= 0)) {
        throw FrameworkException("ExpireTime is invalid.");
    }
    if (std::exchange(m_State->expireTime, seconds) != seconds) {
        Release();
    }
}

int ObjectPoolBase::Priority() const {
    return m_State->priority;
}

void ObjectPoolBase::SetPriority(int priority) {
    m_State->priority = priority;
}

void ObjectPoolBase::RegisterObject(Pooled<ObjectBase> obj, bool spawned) {
    State& state = *m_State;
    const void* target = IdentityOf(TargetOf(obj.get()));
    const auto checkAbsent = [&] {
        if (const Object* present = state.objectMap.Find(target)) {
            if (present->object == obj) {
                // A second owner of what the pool holds must not release it.
                std::ignore = obj.release();
            }
            throw std::invalid_argument(
                Format("The target is in object pool '{0}' already.", FullName()));
        }
    };
    checkAbsent();
    if (spawned) {
        // Before the pool holds it, so that a failure leaves the pool as it was.
        obj->OnSpawn();
        // OnSpawn may itself have registered the same target, so the first check no longer holds.
        checkAbsent();
    }
    // The name is read through this reference, because obj has already been moved from when the
    // last initializer is evaluated.
    ObjectBase& object = *obj;
    Object& added = state.objectMap.Add(
        target, {std::move(obj), spawned ? 1 : 0, {++state.lastSerial, target}, object.Name()});
    state.objects.Add(added.name, &added);
    // The newcomer may be the one to go. With capacity 1 and one object in use, registering an
    // unspawned, releasable object makes the count 2, and the new one is the only candidate.
    ReleaseForCapacity();
}

bool ObjectPoolBase::CanSpawn(std::string_view name) const {
    return m_State->FindSpawnable(name) != nullptr;
}

ObjectBase* ObjectPoolBase::SpawnObject(std::string_view name) {
    Object* found = m_State->FindSpawnable(name);
    if (!found) {
        return nullptr;
    }
    ObjectBase* object = found->object.get();
    // Counted before the hook runs, so that a pass started from OnSpawn sees the object in use.
    // The entry is not touched after the hook, which may change the pool.
    ++found->spawnCount;
    object->m_LastUseTime = Platform::Clock::UtcNow();
    object->OnSpawn();
    return object;
}

void ObjectPoolBase::Unspawn(const PoolTarget& target) {
    // Objects that hold each other, also across pools, go in no particular order at shutdown.
    if (m_State->isShuttingDown && !m_State->objectMap.Contains(target.Identity())) {
        return;
    }
    const Object& used = Require(target);
    // One unspawn too many still reaches the object and counts as a use; only the count stays at
    // 0, so that a later spawn is not released while in use.
    const std::optional<std::string> mistake =
        used.spawnCount > 0 ? std::nullopt
                            : std::optional(Format("Object '{0}' spawn count {1} is less than 0.",
                                                   used.name, used.spawnCount - 1));
    // Taken before the hook, which may release the object and leave `used` dangling. The error
    // text above is built early for the same reason.
    const Ticket ticket{used.ticket.serial, target.Identity()};
    used.object->OnUnspawn();
    if (Object* object = m_State->Find(ticket)) {
        object->object->m_LastUseTime = Platform::Clock::UtcNow();
        // The count is tested again because the hook may have unspawned the object itself.
        if (!mistake && object->spawnCount > 0) {
            --object->spawnCount;
            if (object->spawnCount == 0) {
                ReleaseForCapacity();
            }
        }
    }
    // Thrown last, so that the hook has run and the use time is set. For a count of 0 the text
    // reports -1.
    if (mistake) {
        throw FrameworkException(*mistake);
    }
}

void ObjectPoolBase::SetLocked(const PoolTarget& target, bool locked) {
    Require(target).object->SetLocked(locked);
}

void ObjectPoolBase::SetPriority(const PoolTarget& target, int priority) {
    Require(target).object->SetPriority(priority);
}

// False when the target is unknown, in use, locked or vetoed; a missing target throws instead.
bool ObjectPoolBase::ReleaseObject(const PoolTarget& target) {
    Object* object = m_State->objectMap.Find(IdentityOf(target));
    if (!object || !object->CanRelease()) {
        return false;
    }
    Drop(*object, m_State->isShuttingDown);
    return true;
}

/// `choose` leaves in the candidates those that are to go, in their order.
template <class Choose>
void ObjectPoolBase::RunPass(Choose choose) {
    State& state = *m_State;
    // A pass asked for by hand also puts off the next automatic one by a full interval.
    state.autoReleaseTime = 0;
    {
        auto candidates = std::exchange(state.cachedCandidates, {});
        auto tickets = std::exchange(state.cachedTickets, {});
        // The old value is kept so that the end of an inner pass does not mark the outer one as
        // over.
        const bool wasInPass = std::exchange(state.isInPass, true);
        const Platform::ScopeExit leave([&] {
            state.isInPass = wasInPass;
            candidates.clear();
            tickets.clear();
            state.cachedCandidates = std::move(candidates);
            state.cachedTickets = std::move(tickets);
        });

        for (const auto& [target, object] : state.objectMap) {
            if (object.CanRelease()) {
                candidates.push_back(&object);
            }
        }
        choose(candidates);
        // The pointers are good only until the first Drop, as the code it runs may remove other
        // entries. Tickets can be looked up after that.
        for (const Object* object : candidates) {
            tickets.push_back(object->ticket);
        }
        for (const Ticket ticket : tickets) {
            // An earlier release in this pass may have removed, spawned or locked this object, so
            // it is asked again.
            if (Object* object = state.Find(ticket); object && object->CanRelease()) {
                Drop(*object, state.isShuttingDown);
            }
        }
    }
    // Comes after the scope has restored isInPass. If an outer pass still runs, ReleaseForCapacity
    // just sets the flag again, and the outer pass deals with it at its own end.
    if (std::exchange(state.isCapacityPassDue, false)) {
        ReleaseForCapacity();
    }
}

// A pass inside another would count objects that the outer one is about to release, and take too
// many. It waits until that one is over.
void ObjectPoolBase::ReleaseForCapacity() {
    if (m_State->isInPass) {
        m_State->isCapacityPassDue = true;
    } else if (Count() > Capacity() && !m_State->isShuttingDown) {
        Release();
    }
}

void ObjectPoolBase::Release() {
    // Negative while the pool is under its capacity, which then releases expired objects only.
    Release(Count() - Capacity());
}

void ObjectPoolBase::Release(int toReleaseCount) {
    RunPass([&](std::vector<const Object*>& candidates) {
        const DateTime limit = m_State->ExpiryLimit();
        // Expired objects move to the front and `fresh` marks the first that has not expired.
        const auto fresh = std::partition(candidates.begin(), candidates.end(), [&](auto* object) {
            return object->object->LastUseTime() <= limit;
        });
        // Expired objects go newest registration first.
        std::ranges::sort(candidates.begin(), fresh, std::greater(),
                          [](const Object* object) { return object->ticket.serial; });

        // Expired objects all go, whatever the count asked for. With 5 candidates of which 2 have
        // expired, a count of -4 gives 2, a count of 3 gives 3, and a count of 10 gives 5.
        const auto end = candidates.begin() + std::clamp<std::ptrdiff_t>(toReleaseCount,
                                                                         fresh - candidates.begin(),
                                                                         std::ssize(candidates));
        // Fills the places left after the expired ones with the fresh objects that are first in
        // release order; the rest need no sorting.
        std::ranges::partial_sort(fresh, end, candidates.end(), {}, &Object::ReleaseOrder);
        candidates.erase(end, candidates.end());
    });
}

// The count is only passed on to the filter and not enforced here. Objects go in the order that
// the filter returns them, and one that is named twice or may not be released is skipped by the
// pass.
void ObjectPoolBase::ReleaseFiltered(int toReleaseCount,
                                     const ReleaseObjectFilterCallback<ObjectBase>& filter) {
    if (!filter) {
        throw FrameworkException("Release object filter callback is invalid.");
    }
    RunPass([&](std::vector<const Object*>& candidates) {
        std::vector<ObjectBase*> offered(candidates.size());
        std::ranges::transform(candidates, offered.begin(),
                               [](const Object* object) { return object->object.get(); });
        // Emptied before the filter runs, since it may release objects that these point to. Each
        // choice is looked up afresh, and a null one throws before anything is dropped by this
        // pass.
        candidates.clear();
        for (const ObjectBase* obj : filter(offered, toReleaseCount, m_State->ExpiryLimit())) {
            if (const Object* object = m_State->objectMap.Find(TargetOf(obj).Identity())) {
                candidates.push_back(object);
            }
        }
    });
}

void ObjectPoolBase::ReleaseAllUnused() {
    // Leaves the candidates as they are, so each object that may be released goes, regardless of
    // age and capacity.
    RunPass([](const std::vector<const Object*>& /*candidates*/) {});
}

std::vector<ObjectInfo> ObjectPoolBase::GetAllObjectInfos() const {
    std::vector<ObjectInfo> infos;
    for (const auto& [name, named] : m_State->objects) {
        for (const Object* entry : named) {
            const ObjectBase& object = *entry->object;
            infos.push_back({name, object.Locked(), object.CustomCanReleaseFlag(),
                             object.Priority(), object.LastUseTime(), entry->spawnCount});
        }
    }
    return infos;
}

const PoolTarget& ObjectPoolBase::TargetOf(const ObjectBase* obj) {
    if (!obj) {
        throw FrameworkException("Object is invalid.");
    }
    return obj->Target();
}

ObjectPoolBase::Object& ObjectPoolBase::Require(const PoolTarget& target) const {
    Object* object = m_State->objectMap.Find(IdentityOf(target));
    if (!object) {
        throw FrameworkException(
            Format("Can not find target in object pool '{0}', target type is '{1}', target value "
                   "is '{2}'.",
                   FullName(), target.GetType(), target));
    }
    return *object;
}

// The name index goes first, as it needs the entry's name. Take then removes the entry, so
// `object` must not be used afterwards. What was taken lives until the statement ends, and so the
// object outlasts its own Release.
void ObjectPoolBase::Drop(Object& object, bool isShutdown) {
    m_State->objects.Remove(object.name, &object);
    m_State->objectMap.Take(object.ticket.target)->object->Release(isShutdown);
}

// Drops objects even when they are in use or locked, because their target is gone already. Tickets
// are gathered first, as a release may change the map during the walk.
void ObjectPoolBase::CheckDestroyedTargets() {
    std::vector<Ticket> destroyed;
    for (const auto& [target, object] : m_State->objectMap) {
        if (object.object->Target().IsDestroyed()) {
            destroyed.push_back(object.ticket);
        }
    }
    for (const Ticket ticket : destroyed) {
        if (Object* object = m_State->Find(ticket)) {
            Drop(*object, false);
        }
    }
}

void ObjectPoolBase::Update(float realElapseSeconds) {
    m_State->autoReleaseTime += realElapseSeconds;
    // The pass sets the time back to 0 and the surplus is lost: with an interval of 60, reaching
    // 60.4 starts again from 0. Passes from elsewhere also delay the check for destroyed targets,
    // which runs only here.
    if (m_State->autoReleaseTime >= m_State->autoReleaseInterval) {
        Release();
        CheckDestroyedTargets();
    }
}

bool ObjectPoolBase::Shutdown() {
    State& state = *m_State;
    // False when a shutdown is under way or done. The flag stays set after success, so a late
    // unspawn of a target that has gone returns quietly.
    if (std::exchange(state.isShuttingDown, true)) {
        return false;
    }
    bool hasEnded = false;
    // After a failure it may be tried again.
    const Platform::ScopeExit leave([&] { state.isShuttingDown = hasEnded; });
    while (Count() > 0) {
        // Starts from the first entry each time, since a release may remove or add others. Locks,
        // vetoes and spawn counts are not asked here.
        Drop(*state.objectMap.Find((*state.objectMap.begin()).first), true);
    }
    hasEnded = true;
    Expire();
    if (m_TypedTwin) {
        m_TypedTwin->Expire();
    }
    return true;
}

}  // namespace QL::ObjectPool
