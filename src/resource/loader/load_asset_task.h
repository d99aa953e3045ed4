#pragma once

#include "base/task_base.h"
#include "platform/runtime/clock.h"
#include "resource/catalog/resource_catalog.h"
#include "resource/loader/asset_pool.h"

namespace QL::Resource {

[[nodiscard]] float SecondsSince(Platform::DateTime start);

/// One load of an asset or a scene. What its callbacks throw is logged.
class LoadAssetTask final : public TaskBase {
public:
    [[nodiscard]] static Pooled<LoadAssetTask> Create(std::string assetName, bool isScene,
                                                      const LoadAssetCallbacks& callbacks,
                                                      LoadAssetOptions options);

    [[nodiscard]] const std::string& AssetName() const { return m_AssetName; }
    [[nodiscard]] const Platform::Type* AssetType() const { return m_AssetType; }
    [[nodiscard]] bool IsScene() const { return m_IsScene; }
    [[nodiscard]] std::string Description() const override { return m_AssetName; }

    /// The callbacks may end the task, which must not be touched afterwards. The first two mark it
    /// done.
    void OnSucceed(const AssetHandle& asset);
    void OnFailed(const LoadError& error);
    void OnProgress(float progress) const;

    void Clear() override;

    // How far the load has come. It lasts from one offer to an agent to the next.
    Platform::DateTime StartTime;
    AssetCheck Check;
    /// The catalog's, when it was checked.
    int CheckGeneration = 0;
    /// Whether it began before the hand-over to the game's code, and so may have a stand-in.
    bool MayStandIn = false;
    /// The archives that the patcher has been asked for, by their names in the pool.
    Platform::StringSet Requested;
    ArchiveLeases Archives;

private:
    template <class Callback, class... Details>
    void Report(Callback LoadAssetCallbacks::* callback, const Details&... details) const;

    std::string m_AssetName;
    const Platform::Type* m_AssetType = nullptr;
    bool m_IsScene = false;
    std::shared_ptr<const LoadAssetCallbacks> m_Callbacks;
};

}  // namespace QL::Resource
