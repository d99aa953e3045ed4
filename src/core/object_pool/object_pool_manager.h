#pragma once

#include "core/object_pool/object_pool.h"

namespace QL::ObjectPool {

/// Owns the object pools by object class and name. A destroyed pool's handles turn empty at once;
/// its memory stays until the module's next update. Main thread only.
class IObjectPoolManager {
public:
    using Condition = std::function<bool(const ObjectPoolBase&)>;

    virtual ~IObjectPoolManager() = default;

    [[nodiscard]] virtual int Count() const = 0;

    /// In the order of their creation, or sorted by ascending priority.
    [[nodiscard]] virtual std::vector<ObjectPoolBase*> GetAllObjectPools(
        bool sort = false) const = 0;
    [[nodiscard]] std::vector<ObjectPoolBase*> GetObjectPools(const Condition& condition) const;

    /// Null when absent.
    [[nodiscard]] virtual ObjectPoolBase* GetObjectPool(const Platform::Type& objectType,
                                                        std::string_view name = {}) const = 0;
    [[nodiscard]] ObjectPoolBase* GetObjectPool(const Condition& condition) const;

    template <std::derived_from<ObjectBase> T>
    [[nodiscard]] IObjectPool<T>* GetObjectPool(std::string_view name = {}) const {
        ObjectPoolBase* pool = GetObjectPool(Platform::TypeOf<T>(), name);
        return pool ? &pool->Typed<T>() : nullptr;
    }

    [[nodiscard]] bool HasObjectPool(const Platform::Type& objectType,
                                     std::string_view name = {}) const {
        return GetObjectPool(objectType, name) != nullptr;
    }

    [[nodiscard]] bool HasObjectPool(const Condition& condition) const {
        return GetObjectPool(condition) != nullptr;
    }

    template <std::derived_from<ObjectBase> T>
    [[nodiscard]] bool HasObjectPool(std::string_view name = {}) const {
        return HasObjectPool(Platform::TypeOf<T>(), name);
    }

    /// An object of such a pool has one user at a time.
    template <std::derived_from<ObjectBase> T>
    IObjectPool<T>& CreateSingleSpawnObjectPool(const ObjectPoolOptions& options = {}) {
        return Create<IObjectPool<T>>(Platform::TypeOf<T>(), false, options);
    }

    ObjectPoolBase& CreateSingleSpawnObjectPool(const Platform::Type& objectType,
                                                const ObjectPoolOptions& options = {}) {
        return Create<ObjectPoolBase>(objectType, false, options);
    }

    /// An object of such a pool may have many users, and counts them.
    template <std::derived_from<ObjectBase> T>
    IObjectPool<T>& CreateMultiSpawnObjectPool(const ObjectPoolOptions& options = {}) {
        return Create<IObjectPool<T>>(Platform::TypeOf<T>(), true, options);
    }

    ObjectPoolBase& CreateMultiSpawnObjectPool(const Platform::Type& objectType,
                                               const ObjectPoolOptions& options = {}) {
        return Create<ObjectPoolBase>(objectType, true, options);
    }

    /// Releases all of the pool's objects, even those in use. False when there is no such pool.
    virtual bool DestroyObjectPool(const Platform::Type& objectType,
                                   std::string_view name = {}) = 0;

    template <std::derived_from<ObjectBase> T>
    bool DestroyObjectPool(std::string_view name = {}) {
        return DestroyObjectPool(Platform::TypeOf<T>(), name);
    }

    bool DestroyObjectPool(const ObjectPoolBase& objectPool) {
        return DestroyObjectPool(objectPool.ObjectType(), objectPool.Name());
    }

    /// Both go through all pools by ascending priority.
    void Release() const;
    void ReleaseAllUnused() const;

protected:
    virtual void AddObjectPool(std::unique_ptr<ObjectPoolBase> objectPool) = 0;

private:
    void CheckAbsent(const Platform::Type& objectType, std::string_view name) const;

    template <class Pool>
    Pool& Create(const Platform::Type& objectType, bool allowMultiSpawn,
                 const ObjectPoolOptions& options) {
        CheckAbsent(objectType, options.name);
        auto pool = std::make_unique<Pool>(objectType, allowMultiSpawn, options);
        Pool& created = *pool;
        AddObjectPool(std::move(pool));
        return created;
    }
};

}  // namespace QL::ObjectPool
