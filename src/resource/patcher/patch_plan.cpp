#include "resource/patcher/patch_plan.h"

namespace QL::Resource {

std::vector<StoredFile> FindDiscards(const ResourceManifest& base, const ResourceManifest& update) {
    std::unordered_map<ResourceId, ResourceInfo> outdated(base.GetResources().size());
    for (const ResourceManifest::Resource& resource : base.GetResources()) {
        ResourceInfo info = DescribeResource(resource, base);
        outdated.emplace(ResourceId(info.ResourceId), std::move(info));
    }
    std::vector<StoredFile> discards;
    for (const ResourceManifest::Resource& resource : update.GetResources()) {
        const ResourceInfo info = DescribeResource(resource, update);
        if (const auto old = outdated.find(info.ResourceId);
            old != outdated.end() && old->second.IsSameFile(info)) {
            outdated.erase(old);
        } else {
            discards.push_back(info.Stored());
        }
    }
    for (const auto& [id, info] : outdated) {
        discards.push_back(info.Stored());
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
    for (const ResourceManifest::Resource& resource : target.manifest.GetResources()) {
        const auto info = target.FindResource(resource.Id());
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
