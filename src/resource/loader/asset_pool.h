#pragma once

#include "resource/loader/archive_pool.h"

namespace QL::Resource {

/// The asset's own archive, then those that it depends on.
using ArchiveLeases = std::vector<std::shared_ptr<ArchiveLease>>;

/// What stands for a loaded scene in "Asset Pool".
class SceneAsset final : public Platform::Object {};

/// A loaded asset in "Asset Pool", which keeps its archives open.
class AssetObject final : public ObjectPool::ObjectBase {
public:
    [[nodiscard]] static Pooled<AssetObject> Create(std::string_view name,
                                                    ObjectPool::PoolTarget target,
                                                    ArchiveLeases archives);
    void Clear() override;

private:
    void Release(bool isShutdown) override;

    ArchiveLeases m_ResourceObjectList;
};

/// The assets and scenes that are loaded, and how many users each has. Once its object pool is gone
/// it takes nothing back. Main thread only.
class AssetPool {
public:
    AssetPool(ObjectPool::IObjectPoolManager& pools, const CreateParameters& parameters);

    /// Both count one more user. Spawn gives an empty handle when there is no such asset.
    [[nodiscard]] AssetHandle Spawn(std::string_view poolName);
    void Register(std::string_view poolName, const AssetHandle& asset, ArchiveLeases archives);
    void Unspawn(const AssetHandle& asset);

    /// The asset that the scene was loaded from; nothing when it is not loaded, or not from here.
    [[nodiscard]] std::optional<std::string> SceneAssetNameOf(std::string_view sceneName);
    void RegisterScene(const std::string& sceneAssetName, Platform::Scene& scene,
                       ArchiveLeases archives);

    /// Lets go of the scene's archives. False for a scene that was not registered.
    bool ReleaseScene(std::string_view sceneName);

    void Shutdown();

private:
    struct LoadedScene {
        std::string sceneAssetName;
        Platform::Handle<Platform::Scene> scene;
        AssetHandle marker;
    };

    ObjectPool::IObjectPoolManager& m_Pools;
    Platform::Handle<ObjectPool::IObjectPool<AssetObject>> m_AssetPool;
    Platform::StringMap<LoadedScene> m_SceneToAssetMap;
};

}  // namespace QL::Resource
