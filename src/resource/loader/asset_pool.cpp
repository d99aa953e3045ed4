/*
 * Counts the users of loaded assets and scenes, and keeps the archives under them open by storing
 * their leases in the pool records. Assets are found by pool name. A scene is represented by a
 * marker object, and a map leads from the scene's name to its asset name and marker. Register and
 * RegisterScene each count a first user, which Unspawn and ReleaseScene give back.
 */
#include "resource/loader/asset_pool.h"

#include "base/reference_pool.h"

namespace QL::Resource {
namespace {

/// A scene's marker must not be found by a load of the same name as an asset.
constexpr int SceneRevision = -1;

}  // namespace

// `archives` must not be empty, as Release reads its first lease.
Pooled<AssetObject> AssetObject::Create(std::string_view name, ObjectPool::PoolTarget target,
                                        ArchiveLeases archives) {
    auto object = ReferencePool::Acquire<AssetObject>();
    object->Initialize(name, std::move(target));
    object->m_ResourceObjectList = std::move(archives);
    return object;
}

void AssetObject::Clear() {
    ObjectBase::Clear();
    // A record goes back to the reference pool for reuse, so leases left in it would hold archives
    // open for nobody. Release needs the leases, so it has to run before this.
    m_ResourceObjectList.clear();
}

// A prefab goes only with its archive, or when unreferenced assets are unloaded.
void AssetObject::Release(bool isShutdown) {
    const auto* asset = Target().As<Platform::Object>();
    const auto& archive = m_ResourceObjectList.front()->Archive();
    // On shutdown nothing is unloaded piece by piece. The target or the archive may also be gone
    // already, which leaves nothing to unload.
    if (!isShutdown && asset && archive && !dynamic_cast<const Platform::SceneObject*>(asset)) {
        archive->UnloadAsset(*asset);
    }
}

AssetPool::AssetPool(ObjectPool::IObjectPoolManager& pools, const CreateParameters& parameters)
    : m_Pools(pools),
      m_AssetPool(&pools.CreateMultiSpawnObjectPool<AssetObject>(
          {.name = "Asset Pool",
           .autoReleaseInterval = parameters.AssetAutoReleaseInterval,
           .capacity = parameters.AssetCapacity,
           .expireTime = parameters.AssetExpireTime,
           .priority = parameters.AssetPriority})) {}

AssetHandle AssetPool::Spawn(std::string_view poolName) {
    const AssetObject* object = m_AssetPool->Spawn(poolName);
    return object ? object->Target().As<Platform::Object>() : nullptr;
}

void AssetPool::Register(std::string_view poolName, const AssetHandle& asset,
                         ArchiveLeases archives) {
    // The `true` registers the asset as already in use by the caller, who owes one Unspawn for it.
    m_AssetPool->Register(AssetObject::Create(poolName, asset, std::move(archives)), true);
}

// An asset that is destroyed, or about to be, has left its pool or is dropped by it.
void AssetPool::Unspawn(const AssetHandle& asset) {
    if (m_AssetPool && asset && !asset->IsDoomed()) {
        m_AssetPool->Unspawn(asset);
    }
}

std::optional<std::string> AssetPool::SceneAssetNameOf(std::string_view sceneName) {
    const auto found = m_SceneToAssetMap.find(sceneName);
    if (found == m_SceneToAssetMap.end()) {
        return std::nullopt;
    }
    // The scene can vanish without ReleaseScene being called, which leaves its handle empty. The
    // stale entry is dropped here, so that its archives are let go and the name can be used again.
    if (!found->second.scene) {
        ReleaseScene(sceneName);
        return std::nullopt;
    }
    return found->second.sceneAssetName;
}

void AssetPool::RegisterScene(const std::string& sceneAssetName, Platform::Scene& scene,
                              ArchiveLeases archives) {
    const auto marker = std::make_shared<SceneAsset>();
    // This overwrites an entry of the same scene name, so the name must be free; the load agent
    // checks that before it starts. The map holds only a handle to the marker, while the shared
    // pointer goes to the pool record.
    m_SceneToAssetMap[scene.name] = {sceneAssetName, &scene, marker.get()};
    m_AssetPool->Register(
        AssetObject::Create(PoolName(sceneAssetName, SceneRevision), marker, std::move(archives)),
        true);
}

bool AssetPool::ReleaseScene(std::string_view sceneName) {
    const auto found = m_SceneToAssetMap.find(sceneName);
    if (found == m_SceneToAssetMap.end()) {
        return false;
    }
    // The marker is copied out as the entry leaves the map, since both calls below still need it.
    const AssetHandle marker = m_SceneToAssetMap.extract(found).mapped().marker;
    Unspawn(marker);
    if (m_AssetPool) {
        // Released right after its count is given back, rather than when the pool next cleans up,
        // so that the scene's leases go now.
        m_AssetPool->ReleaseObject(marker);
    }
    return true;
}

void AssetPool::Shutdown() {
    m_SceneToAssetMap.clear();
    if (m_AssetPool) {
        m_Pools.DestroyObjectPool(*m_AssetPool);
    }
}

}  // namespace QL::Resource
