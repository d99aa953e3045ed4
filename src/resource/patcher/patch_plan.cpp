#include "resource/patcher/patch_plan.h"

namespace QL::Resource {

std::vector<StoredFile> FindDiscards(const ResourceManifest& base, const ResourceManifest& update) {
    const auto baseIndexes = MatchResources(base, update);
    std::vector<bool> isKept(base.GetResources().size());
    std::vector<StoredFile> discards;
    for (std::size_t i = 0; i < baseIndexes.size(); ++i) {
        const ResourceInfo info = DescribeResource(update, i);
        if (baseIndexes[i] && DescribeResource(base, *baseIndexes[i]).IsSameFile(info)) {
            isKept[*baseIndexes[i]] = true;
        } else {
            discards.push_back(info.Stored());
        }
    }
    for (std::size_t i = 0; i < isKept.size(); ++i) {
        if (!isKept[i]) {
            discards.push_back(DescribeResource(base, i).Stored());
        }
    }
    return discards;
}

bool HoldsFile(const ResourceTable& table, const ResourceInfo& info) {
    const auto held = table.FindResource(info.ResourceId);
    return held && held->IsReady && held->IsSameFile(info);
}

std::vector<ResourceInfo> MakeUpdateList(const ResourceTable& current,
                                         const ResourceTable& target) {
    std::vector<ResourceInfo> updateList;
    for (const ResourceId& id : target.manifest.GetResourceIds()) {
        const auto info = target.FindResource(id);
        if (info && info->InSandbox && info->UpdateTag == UpdateTag::Prerequisite &&
            !HoldsFile(current, *info)) {
            updateList.push_back(*info);
        }
    }
    return updateList;
}

std::vector<ResourceId> FindSuperseded(const ResourceTable& current, const ResourceTable& target) {
    std::vector<ResourceId> superseded;
    for (const auto& [id, info] : current.resourceInfos) {
        if (const auto next = target.FindResource(id);
            info->InSandbox && !(next && next->IsSameFile(*info))) {
            superseded.push_back(id);
        }
    }
    return superseded;
}

}  // namespace QL::Resource
