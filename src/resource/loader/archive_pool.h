#pragma once

#include "base/task_pool.h"
#include "core/object_pool/object_pool_manager.h"
#include "platform/runtime/string_map.h"
#include "resource/catalog/damage_repair.h"
#include "resource/create_parameters.h"
#include "resource/loader/load_resource_api.h"

namespace QL::Resource {

/// What a thing is pooled as: its name, followed by its revision once it has changed.
[[nodiscard]] std::string PoolName(std::string_view name, int revision);

/// An open archive in "Resource Pool".
class ResourceObject final : public ObjectPool::ObjectBase {
public:
    [[nodiscard]] static Pooled<ResourceObject> Create(
        std::string_view name, std::shared_ptr<Platform::AssetArchive> archive);

private:
    /// The archive closes when the record lets go of it.
    void Release(bool /*isShutdown*/) override {}
};

/// Keeps one archive open, for as long as anyone shares the lease. Main thread only.
class ArchiveLease {
public:
    ArchiveLease() = default;
    ArchiveLease(const ArchiveLease&) = delete;
    ArchiveLease& operator=(const ArchiveLease&) = delete;
    ~ArchiveLease();

    /// Empty while the archive is being opened, and when that has failed.
    [[nodiscard]] const Platform::Handle<Platform::AssetArchive>& Archive() const {
        return m_Archive;
    }
    [[nodiscard]] const std::optional<LoadError>& Failure() const { return m_Failure; }

private:
    friend class ArchivePool;

    Platform::Handle<ObjectPool::ObjectPoolBase> m_Pool;
    Platform::Handle<Platform::AssetArchive> m_Archive;
    std::optional<LoadError> m_Failure;
};

/// The opening of one archive.
class LoadResourceTask final : public TaskBase {
public:
    [[nodiscard]] std::string Description() const override { return info->ResourceId.FullName(); }

    void Clear() override {
        TaskBase::Clear();
        info.reset();
    }

    /// As it was when it was asked for.
    std::optional<ResourceInfo> info;
};

/// Opens archives, a number at a time and each only once, and keeps them in "Resource Pool".
/// No archive waits for another, so neither cycles nor crowds can block the agents.
class ArchivePool {
public:
    /// A file of the sandbox that does not open goes to `repair`.
    ArchivePool(ResourceStorage& storage, DamageRepair& repair,
                ObjectPool::IObjectPoolManager& pools, const CreateParameters& parameters);

    /// The resource is ready, and no binary. When its file is found damaged, the lease gets
    /// neither an archive nor a failure, and the record changes.
    [[nodiscard]] std::shared_ptr<ArchiveLease> Lease(const ResourceInfo& info, int priority);

    void Update(float elapseSeconds, float realElapseSeconds);

    /// Opens no more, not even those that are under way.
    void Cancel();

    /// Closes every archive, leased or not.
    void Shutdown();

private:
    class LoadResourceAgent;

    Platform::Task<> Open(LoadResourceTask* task, std::stop_token stop);
    bool TrySpawn(const std::string& name, ArchiveLease& lease);

    ResourceStorage& m_Storage;
    DamageRepair& m_Repair;
    ObjectPool::IObjectPoolManager& m_Pools;
    Platform::Handle<ObjectPool::IObjectPool<ResourceObject>> m_ResourcePool;
    /// Those who ask for an archive while it is being opened share one lease.
    Platform::StringMap<std::weak_ptr<ArchiveLease>> m_LoadingResourceNames;
    TaskPool<LoadResourceTask> m_ResourceTaskPool;
};

}  // namespace QL::Resource
