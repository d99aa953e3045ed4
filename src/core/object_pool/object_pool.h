#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/object_pool/object_base.h"

namespace QL::ObjectPool {

inline constexpr int DefaultCapacity = std::numeric_limits<int>::max();
inline constexpr float DefaultExpireTime = std::numeric_limits<float>::max();
inline constexpr int DefaultPriority = 0;

/// With the defaults a pool never releases anything by itself. Times are seconds.
struct ObjectPoolOptions {
    std::string name;
    /// The expire time when left out.
    std::optional<float> autoReleaseInterval;
    int capacity = DefaultCapacity;
    float expireTime = DefaultExpireTime;
    int priority = DefaultPriority;
};

/// Picks the objects to release from those that could be. The count may be 0 or less. Objects last
/// used at or before `expireTime` have expired.
template <class T>
using ReleaseObjectFilterCallback = std::function<std::vector<T*>(
    std::vector<T*> candidateObjects, int toReleaseCount, Platform::DateTime expireTime)>;

template <class T>
class IObjectPool;

/// A pool of objects of one class, whichever that is. It owns its objects; users borrow them from
/// Spawn to Unspawn. Failures are FrameworkExceptions. Main thread only.
///
/// A release pass takes every expired object, and then the lowest priorities, longest unused first,
/// until the pool is within its capacity. It spares what is in use, locked or vetoes its release.
class ObjectPoolBase : public Platform::Tracked {
public:
    ObjectPoolBase(const Platform::Type& objectType, bool allowMultiSpawn,
                   const ObjectPoolOptions& options);

    [[nodiscard]] const std::string& Name() const;
    [[nodiscard]] std::string FullName() const;
    [[nodiscard]] const Platform::Type& ObjectType() const;
    [[nodiscard]] int Count() const;
    [[nodiscard]] int CanReleaseCount() const;

    /// Whether an object that is in use can be spawned again.
    [[nodiscard]] bool AllowMultiSpawn() const;

    /// Real time from one pass to the next automatic one, which also drops destroyed targets.
    [[nodiscard]] float AutoReleaseInterval() const;
    void SetAutoReleaseInterval(float seconds);

    /// A new value for either of these runs a pass.
    [[nodiscard]] int Capacity() const;
    void SetCapacity(int capacity);
    [[nodiscard]] float ExpireTime() const;
    void SetExpireTime(float seconds);

    /// Pools of a lower priority are asked to release first.
    [[nodiscard]] int Priority() const;
    void SetPriority(int priority);

    [[nodiscard]] bool CanSpawn(std::string_view name = {}) const;

    void Unspawn(const PoolTarget& target);
    void Unspawn(const ObjectBase* obj) { Unspawn(TargetOf(obj)); }
    void SetLocked(const PoolTarget& target, bool locked);
    void SetLocked(const ObjectBase* obj, bool locked) { SetLocked(TargetOf(obj), locked); }
    void SetPriority(const PoolTarget& target, int priority);
    void SetPriority(const ObjectBase* obj, int priority) { SetPriority(TargetOf(obj), priority); }

    /// False when the object is not in the pool, or is one that a pass would spare.
    bool ReleaseObject(const PoolTarget& target);
    bool ReleaseObject(const ObjectBase* obj) { return ReleaseObject(TargetOf(obj)); }

    void Release();
    void Release(int toReleaseCount);
    void ReleaseAllUnused();

    /// Grouped by name, in the order of registration.
    [[nodiscard]] std::vector<ObjectInfo> GetAllObjectInfos() const;

protected:
    /// Throws std::invalid_argument, and changes nothing, for a target that is in the pool already.
    void RegisterObject(Pooled<ObjectBase> obj, bool spawned);
    ObjectBase* SpawnObject(std::string_view name);
    void ReleaseFiltered(int toReleaseCount, const ReleaseObjectFilterCallback<ObjectBase>& filter);

private:
    friend class IObjectPoolManager;
    friend class ObjectPoolManager;

    template <class T>
    friend class IObjectPool;

    struct Object;
    struct State;

    explicit ObjectPoolBase(std::shared_ptr<State> state) : m_State(std::move(state)) {}

    /// `T` must be the object type. A pool that was created from a run-time type is no
    /// IObjectPool<T>, so it gets a twin that is one and shares its state.
    template <class T>
    IObjectPool<T>& Typed() {
        if (auto* typed = dynamic_cast<IObjectPool<T>*>(this)) {
            return *typed;
        }
        if (!m_TypedTwin) {
            m_TypedTwin.reset(new IObjectPool<T>(m_State));
        }
        return static_cast<IObjectPool<T>&>(*m_TypedTwin);
    }

    static const PoolTarget& TargetOf(const ObjectBase* obj);
    [[nodiscard]] Object& Require(const PoolTarget& target) const;
    void Drop(Object& object, bool isShutdown);
    void ReleaseForCapacity();

    template <class Choose>
    void RunPass(Choose choose);

    void CheckDestroyedTargets();
    void Update(float realElapseSeconds);

    /// False when that has begun already.
    bool Shutdown();

    std::shared_ptr<State> m_State;
    std::unique_ptr<ObjectPoolBase> m_TypedTwin;
};

/// A pool of objects of the class `T`.
template <class T>
class IObjectPool final : public ObjectPoolBase {
public:
    using ObjectPoolBase::ObjectPoolBase;
    using ObjectPoolBase::Release;

    /// `spawned` says that the caller is using the object already. Runs a pass when that leaves the
    /// pool above its capacity, so an object that is not spawned may be gone at once.
    void Register(Pooled<T> obj, bool spawned) { RegisterObject(std::move(obj), spawned); }

    /// The first object of that name that can be spawned; null when there is none.
    T* Spawn(std::string_view name = {}) { return static_cast<T*>(SpawnObject(name)); }

    void Release(const ReleaseObjectFilterCallback<T>& filter) {
        Release(Count() - Capacity(), filter);
    }

    void Release(int toReleaseCount, const ReleaseObjectFilterCallback<T>& filter) {
        ReleaseObjectFilterCallback<ObjectBase> untyped;
        if (filter) {
            untyped = [&](const auto& candidates, int count, Platform::DateTime expireTime) {
                return Cast<ObjectBase>(filter(Cast<T>(candidates), count, expireTime));
            };
        }
        ReleaseFiltered(toReleaseCount, untyped);
    }

private:
    template <class To, class From>
    static std::vector<To*> Cast(const std::vector<From*>& objects) {
        std::vector<To*> cast;
        cast.reserve(objects.size());
        for (From* object : objects) {
            cast.push_back(static_cast<To*>(object));
        }
        return cast;
    }
};

}  // namespace QL::ObjectPool
