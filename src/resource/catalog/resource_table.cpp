/*
 * Joins the package's manifest with the sandbox's into one table of records that say where a file
 * is and what it depends on. Route pairs the two by id through MatchResources, turns each side
 * into a record with DescribeResource, lets ResolveRoute pick one, and then fills in the
 * dependencies. Manifests refer to resources by index and the table by id, so CollectDependencies
 * translates. Route and DescribeResource index without checks and need validated manifests, while
 * GetDependencyResourceIds checks the range itself.
 */
#include "resource/catalog/resource_table.h"

#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "base/utility/text.h"

namespace QL::Resource {
namespace {

// `idOf` turns an index into an id, which leaves it to the caller whether the range is checked.
template <class IdOf>
std::vector<ResourceId> CollectDependencies(const std::vector<std::int32_t>& indexes,
                                            const VariantCollector& variants, IdOf idOf) {
    std::vector<ResourceId> ids;
    std::unordered_set<ResourceId> seen;
    for (const std::int32_t dependency : indexes) {
        ResourceId id = idOf(dependency);
        // The redirect comes before the duplicate check, since two variants may end as one id: if
        // the target of an inactive "sd" is "hd", then a.sd and a.hd both become a.hd, which is
        // listed once.
        if (!variants.IsActiveVariant(id.Variant())) {
            id = {id.Name(), variants.GetTargetVariant(id.Variant()).value_or(""), id.Extension()};
        }
        // A lone dependency can have no duplicate, so it spares the set.
        if (indexes.size() == 1 || seen.insert(id).second) {
            ids.push_back(std::move(id));
        }
    }
    return ids;
}

/// Of a validated manifest, whose ids are made once.
std::vector<ResourceId> DependenciesOf(const ResourceManifest& manifest, std::size_t index,
                                       const VariantCollector& variants) {
    return CollectDependencies(
        manifest.GetResources()[index].DependencyIndexes, variants,
        [&ids = manifest.GetResourceIds()](std::int32_t dependency) { return ids[dependency]; });
}

/// Picks the description that counts, and so where the file is.
ResourceInfo ResolveRoute(std::optional<ResourceInfo> local, ResourceInfo sandbox) {
    // The package has no file for what it lists as on demand.
    if (local && local->UpdateTag != UpdateTag::OnDemand && local->HasSameContent(sandbox)) {
        local->IsReady = true;
        return std::move(*local);
    }
    // IsReady is not set here, since a manifest cannot tell whether the file has arrived.
    sandbox.InSandbox = true;
    return sandbox;
}

}  // namespace

std::vector<ResourceId> GetDependencyResourceIds(
    const ResourceManifest::Resource& resource,
    std::span<const ResourceManifest::Resource> resources, const VariantCollector& variants) {
    return CollectDependencies(resource.DependencyIndexes, variants, [&](std::int32_t dependency) {
        if (dependency < 0 || static_cast<std::size_t>(dependency) >= resources.size()) {
            throw std::out_of_range(
                Utility::Text::Format("Dependency index {0} is out of range.", dependency));
        }
        return resources[dependency].Id();
    });
}

// `sandbox` leads: only its resources get a record, so one that the package alone lists is absent
// from the table.
ResourceTable ResourceTable::Route(const ResourceManifest& local, const ResourceManifest& sandbox,
                                   const VariantCollector& variants) {
    const auto localIndexes = MatchResources(local, sandbox);
    ResourceTable table{.manifest = sandbox, .assetInfos = AssetIndex(sandbox)};
    table.resourceInfos.Reserve(localIndexes.size());
    for (std::size_t i = 0; i < localIndexes.size(); ++i) {
        const ResourceId& id = sandbox.GetResourceIds()[i];
        // The asset index covers these too, so FindResourceOf can find an id for an asset and
        // still answer null.
        if (!variants.IsActiveVariant(id.Variant())) {
            continue;
        }
        auto info = std::make_shared<ResourceInfo>(
            ResolveRoute(localIndexes[i] ? std::optional(DescribeResource(local, *localIndexes[i]))
                                         : std::nullopt,
                         DescribeResource(sandbox, i)));
        // Also for a file of the package: what it depended on may have been split up or dropped.
        info->DependencyResourceIds = DependenciesOf(sandbox, i, variants);
        table.resourceInfos.Insert(std::move(info));
    }
    return table;
}

// The caller shares the record with the table, so it outlives a swap of the table, and a change of
// its readiness shows on both sides.
std::shared_ptr<ResourceInfo> ResourceTable::FindResource(const ResourceId& id) const {
    const std::shared_ptr<ResourceInfo>* found = resourceInfos.Find(id);
    return found ? *found : nullptr;
}

std::shared_ptr<ResourceInfo> ResourceTable::FindResourceOf(std::string_view assetName) const {
    const ResourceId* id = assetInfos.Find(assetName);
    return id ? FindResource(*id) : nullptr;
}

ResourceInfo DescribeResource(const ResourceManifest& manifest, std::size_t index) {
    const ResourceManifest::Resource& resource = manifest.GetResources()[index];
    return {.ResourceId = manifest.GetResourceIds()[index],
            .FileSystemName = manifest.GetFileSystemNames()[resource.FileSystemIndex],
            .LoadType = resource.LoadType,
            .Length = resource.Length,
            .HashCode = resource.HashCode,
            .VerifyCode = resource.VerifyCode,
            .UpdateTag = resource.UpdateTag,
            .NameAppendHash = manifest.AppendHash()};
}

std::vector<std::optional<std::size_t>> MatchResources(const ResourceManifest& older,
                                                       const ResourceManifest& newer) {
    std::unordered_map<ResourceId, std::size_t> indexes(older.GetResourceIds().size());
    for (const ResourceId& id : older.GetResourceIds()) {
        // The size is read before the insertion, so the ids get 0, 1, 2 in turn. That equals their
        // index in `older` only as long as no id occurs twice there; a duplicate would shift all
        // that follow.
        indexes.emplace(id, indexes.size());
    }
    std::vector<std::optional<std::size_t>> matches;
    matches.reserve(newer.GetResourceIds().size());
    for (const ResourceId& id : newer.GetResourceIds()) {
        const auto found = indexes.find(id);
        matches.push_back(found != indexes.end() ? std::optional(found->second) : std::nullopt);
    }
    return matches;
}

}  // namespace QL::Resource
