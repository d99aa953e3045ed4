#include "core/object_pool/object_pool_manager.h"

#include <algorithm>

#include "base/utility/text.h"
#include "core/framework_module.h"
#include "core/roster.h"
#include "platform/runtime/type_registry.h"

namespace QL::ObjectPool {
namespace {

using Platform::Type;
using Utility::Text::Format;

TypeNamePair KeyOf(const Type& objectType, std::string_view name) {
    if (!Platform::TypeOf<ObjectBase>().IsAssignableFrom(objectType)) {
        throw FrameworkException(Format("Object type '{0}' is invalid.", objectType));
    }
    return TypeNamePair(objectType, name);
}

void CheckCondition(const IObjectPoolManager::Condition& condition) {
    if (!condition) {
        throw FrameworkException("Condition is invalid.");
    }
}

}  // namespace

std::vector<ObjectPoolBase*> IObjectPoolManager::GetObjectPools(const Condition& condition) const {
    CheckCondition(condition);
    std::vector<ObjectPoolBase*> pools = GetAllObjectPools();
    std::erase_if(pools, [&](const ObjectPoolBase* pool) { return !condition(*pool); });
    return pools;
}

ObjectPoolBase* IObjectPoolManager::GetObjectPool(const Condition& condition) const {
    CheckCondition(condition);
    for (ObjectPoolBase* pool : GetAllObjectPools()) {
        if (condition(*pool)) {
            return pool;
        }
    }
    return nullptr;
}

void IObjectPoolManager::Release() const {
    for (ObjectPoolBase* pool : GetAllObjectPools(true)) {
        pool->Release();
    }
}

void IObjectPoolManager::ReleaseAllUnused() const {
    for (ObjectPoolBase* pool : GetAllObjectPools(true)) {
        pool->ReleaseAllUnused();
    }
}

void IObjectPoolManager::CheckAbsent(const Type& objectType, std::string_view name) const {
    if (HasObjectPool(objectType, name)) {
        throw FrameworkException(
            Format("Already exist object pool '{0}'.", KeyOf(objectType, name)));
    }
}

class ObjectPoolManager final : public FrameworkModule, public IObjectPoolManager {
public:
    [[nodiscard]] int Priority() const override { return 6; }

    void Update(float /*elapseSeconds*/, float realElapseSeconds) override {
        m_ObjectPools.WalkFrame([&](ObjectPoolBase& pool) { pool.Update(realElapseSeconds); });
    }

    void Shutdown() override {
        for (ObjectPoolBase* pool : m_ObjectPools.All()) {
            pool->Shutdown();
        }
        m_ObjectPools.Clear();
    }

    [[nodiscard]] int Count() const override { return m_ObjectPools.Count(); }

    [[nodiscard]] std::vector<ObjectPoolBase*> GetAllObjectPools(bool sort) const override {
        std::vector<ObjectPoolBase*> pools = m_ObjectPools.All();
        if (sort) {
            std::ranges::stable_sort(pools, {}, &ObjectPoolBase::Priority);
        }
        return pools;
    }

    [[nodiscard]] ObjectPoolBase* GetObjectPool(const Type& objectType,
                                                std::string_view name) const override {
        return m_ObjectPools.Find(KeyOf(objectType, name));
    }

    bool DestroyObjectPool(const Type& objectType, std::string_view name) override {
        const TypeNamePair key = KeyOf(objectType, name);
        ObjectPoolBase* pool = m_ObjectPools.Find(key);
        if (!pool || !pool->Shutdown()) {
            return false;
        }
        m_ObjectPools.Retire(key);
        return true;
    }

private:
    void AddObjectPool(std::unique_ptr<ObjectPoolBase> objectPool) override {
        TypeNamePair key(objectPool->ObjectType(), objectPool->Name());
        m_ObjectPools.Add(std::move(key), std::move(objectPool));
    }

    Roster<std::unique_ptr<ObjectPoolBase>> m_ObjectPools;
};

QL_REGISTER_TYPE(ObjectPoolManager);

}  // namespace QL::ObjectPool
