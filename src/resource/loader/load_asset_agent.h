#pragma once

#include "resource/loader/load_asset_task.h"

namespace QL::Resource {

/// What the asset agents of one loader work with.
struct LoadContext {
    /// Looks the task's asset up afresh, and asks for the on-demand resources that it lacks. Throws
    /// LoadError when it cannot be loaded, and FrameworkException for a dependency without a
    /// record.
    void Check(LoadAssetTask& task) const;

    ResourceCatalog& catalog;
    DamageRepair& repair;
    std::function<void(const ResourceInfo&)> updateResource;
    AssetPool assets;
    ArchivePool archives;
    /// An asset's name in the pool, or a scene's name. A second load of one waits for the first.
    Platform::StringSet loadingAssetNames;
};

/// Loads one asset or scene at a time from its open archive. Until all its archives are open, a
/// task is left waiting in its pool, and holds no agent.
class LoadAssetAgent final : public ITaskAgent<LoadAssetTask> {
public:
    explicit LoadAssetAgent(LoadContext& context) : m_Context(context) {}
    ~LoadAssetAgent() override { m_Stop.request_stop(); }

    [[nodiscard]] LoadAssetTask* Task() const override { return m_Task; }
    void Initialize() override {}
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override {}
    StartTaskStatus Start(LoadAssetTask& task) override;
    void Reset() override;

private:
    /// Takes the task as far as it can go now.
    StartTaskStatus Advance();
    [[nodiscard]] bool TryFinishAtOnce(const std::string& name);
    [[nodiscard]] bool HoldsAllArchives();
    Platform::Task<> Load(std::stop_token stop);
    void Succeed(const AssetHandle& asset);
    void EndLoading();

    LoadContext& m_Context;
    LoadAssetTask* m_Task = nullptr;
    std::stop_source m_Stop{std::nostopstate};
    /// This agent's entry among the loading names; empty unless the platform is at work.
    std::string m_LoadingName;
    Platform::LoadProgress m_Progress;
};

}  // namespace QL::Resource
