/*
 * Compares manifests and tables by resource and file identity to decide what a patch downloads,
 * replaces or removes.
 */
#include "resource/patcher/patch_plan.h"

namespace QL::Resource {

// With A and B in base, and A unchanged, B changed and C new in update, the first loop adds the
// new B and C, and the second the old B. Only A is kept.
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

bool IsToDownload(const ResourceTable& current, const ResourceInfo& info) {
    return info.InSandbox && info.UpdateTag == UpdateTag::Prerequisite && !HoldsFile(current, info);
}

// Also true when target no longer names the resource, as next is then empty.
bool IsSuperseded(const ResourceInfo& info, const ResourceTable& target) {
    const auto next = target.FindResource(info.ResourceId);
    return info.InSandbox && !(next && next->IsSameFile(info));
}

}  // namespace QL::Resource
