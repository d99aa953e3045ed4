/*
 * Opens each archive once however many callers ask, and shares it through counted leases. Lease
 * first looks for an open archive in the pool, then for an opening under way, and only then queues
 * a task; Update hands queued tasks to a fixed set of agents, and each agent runs Open as a
 * coroutine. Open settles the waiting lease with an archive, a failure or neither. The map of
 * names being opened ties the two sides together: Lease puts an entry in, and Open takes it out.
 */
#include "resource/loader/archive_pool.h"

#include <algorithm>

#include "base/reference_pool.h"
#include "base/utility/text.h"

namespace QL::Resource {
namespace {

constexpr int LoadResourceAgentMultiplier = 3;
constexpr int MinLoadResourceAgentCount = 10;

std::string PoolNameOf(const ResourceInfo& info) {
    return PoolName(info.ResourceId.FullName(), info.Revision);
}

}  // namespace

// With revision 0 the name stands alone; "ui" at revision 2 becomes "ui (2)". A changed archive
// therefore gets a pool entry of its own, while holders of the older one keep theirs.
std::string PoolName(std::string_view name, int revision) {
    return revision == 0 ? std::string(name) : Utility::Text::Format("{0} ({1})", name, revision);
}

Pooled<ResourceObject> ResourceObject::Create(std::string_view name,
                                              std::shared_ptr<Platform::AssetArchive> archive) {
    auto object = ReferencePool::Acquire<ResourceObject>();
    object->Initialize(name, std::move(archive));
    return object;
}

// Gives back the one use that TrySpawn or Open counted for this lease. A lease that never got its
// archive has nothing to return.
ArchiveLease::~ArchiveLease() {
    if (m_Pool && m_Archive) {
        m_Pool->Unspawn(m_Archive);
    }
}

class ArchivePool::LoadResourceAgent final : public ITaskAgent<LoadResourceTask> {
public:
    explicit LoadResourceAgent(ArchivePool& pool) : m_Pool(pool) {}
    ~LoadResourceAgent() override { m_Stop.request_stop(); }

    [[nodiscard]] LoadResourceTask* Task() const override { return m_Task; }
    void Initialize() override {}
    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) override {}
    void Shutdown() override {}

    StartTaskStatus Start(LoadResourceTask& task) override {
        m_Task = &task;
        // A stop source that has been stopped stays stopped, so each task needs a new one, or its
        // opening would count as cancelled from the start.
        m_Stop = {};
        m_Pool.Open(&task, m_Stop.get_token()).Forget();
        // Open runs inside the call above until it first suspends. If it never does, the task is
        // already done here and the agent is free at once.
        return task.Done() ? StartTaskStatus::Done : StartTaskStatus::CanResume;
    }

    void Reset() override {
        m_Stop.request_stop();
        m_Task = nullptr;
    }

private:
    ArchivePool& m_Pool;
    LoadResourceTask* m_Task = nullptr;
    std::stop_source m_Stop{std::nostopstate};
};

ArchivePool::ArchivePool(ResourceStorage& storage, DamageRepair& repair,
                         ObjectPool::IObjectPoolManager& pools, const CreateParameters& parameters)
    : m_Storage(storage),
      m_Repair(repair),
      m_Pools(pools),
      m_ResourcePool(&pools.CreateMultiSpawnObjectPool<ResourceObject>(
          {.name = "Resource Pool",
           .autoReleaseInterval = parameters.ResourceAutoReleaseInterval,
           .capacity = parameters.ResourceCapacity,
           .expireTime = parameters.ResourceExpireTime,
           .priority = parameters.ResourcePriority})) {
    // Three agents for each concurrent load, but at least ten: 2 loads give 10 agents, 5 give 15.
    const int agentCount = std::max(LoadResourceAgentMultiplier * parameters.ConcurrentLoadCount,
                                    MinLoadResourceAgentCount);
    for (int i = 0; i < agentCount; ++i) {
        m_ResourceTaskPool.AddAgent(std::make_unique<LoadResourceAgent>(*this));
    }
}

std::shared_ptr<ArchiveLease> ArchivePool::Lease(const ResourceInfo& info, int priority) {
    static int s_Serial = 0;
    const std::string name = PoolNameOf(info);
    auto lease = std::make_shared<ArchiveLease>();
    if (TrySpawn(name, *lease)) {
        return lease;
    }
    // An entry may outlive its lease when all who asked have let go. The new lease then takes over
    // the entry, and the task that is already queued or running serves it, so no second task is
    // added.
    const auto [loading, isNew] = m_LoadingResourceNames.try_emplace(name);
    if (auto shared = loading->second.lock()) {
        return shared;
    }
    // The map holds the lease weakly, so that Open can tell whether anyone still wants the
    // archive.
    loading->second = lease;
    if (isNew) {
        auto task = ReferencePool::Acquire<LoadResourceTask>();
        task->Initialize(++s_Serial, {}, priority, {});
        task->info = info;
        m_ResourceTaskPool.AddTask(std::move(task));
    }
    return lease;
}

bool ArchivePool::TrySpawn(const std::string& name, ArchiveLease& lease) {
    const ResourceObject* object = m_ResourcePool->Spawn(name);
    if (object) {
        lease.m_Pool = m_ResourcePool;
        lease.m_Archive = object->Target().As<Platform::AssetArchive>();
    }
    return object != nullptr;
}

// The result goes into locals first and reaches the lease only at the end. The failure is kept in
// an optional because C++ allows no co_await inside a catch block, and the damage check has to be
// awaited.
Platform::Task<> ArchivePool::Open(LoadResourceTask* task, std::stop_token stop) {
    const std::string name = PoolNameOf(*task->info);
    std::shared_ptr<Platform::AssetArchive> archive;
    std::optional<LoadError> failure;
    try {
        // When nobody holds the lease any more, the archive is not opened at all, and the code
        // below merely clears the entry.
        if (!m_LoadingResourceNames.at(name).expired()) {
            archive = co_await LoadResourceApi::LoadArchive(&m_Storage, *task->info, stop);
        }
    } catch (const LoadError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure.emplace(LoadResourceStatus::NotExist, error.what());
    }
    if (failure) {
        auto checking = m_Repair.Check(*task->info);
        try {
            const bool isDamaged = co_await std::move(checking);
            if (isDamaged) {
                // With the failure cleared, the lease stays empty on both sides. Its holders are
                // expected to look the resource up again, since the record has changed.
                failure.reset();
            }
        } catch (const std::exception& error) {
            failure.emplace(LoadResourceStatus::NotExist, error.what());
        }
    }
    task->SetDone(true);

    // Taking the entry out sends the next Lease to the pool or to a new task. The locked pointer
    // keeps the lease alive while it is filled in; if it is gone, the archive is not registered.
    const auto lease = m_LoadingResourceNames.extract(name).mapped().lock();
    if (lease && archive) {
        // Spawned from the start, or a pool that is at its capacity would close it at once.
        lease->m_Pool = m_ResourcePool;
        // The pointer is taken before the move in the next statement empties `archive`.
        lease->m_Archive = archive.get();
        m_ResourcePool->Register(ResourceObject::Create(name, std::move(archive)), true);
    } else if (lease) {
        lease->m_Failure = failure;
    }
}

void ArchivePool::Update(float elapseSeconds, float realElapseSeconds) {
    m_ResourceTaskPool.Update(elapseSeconds, realElapseSeconds);
}

void ArchivePool::Cancel() {
    // The tasks end before the map is cleared, because Open expects to find its name there. Leases
    // still waiting get neither an archive nor a failure.
    m_ResourceTaskPool.Shutdown();
    m_LoadingResourceNames.clear();
}

void ArchivePool::Shutdown() {
    if (m_ResourcePool) {
        m_Pools.DestroyObjectPool(*m_ResourcePool);
    }
}

}  // namespace QL::Resource
