#include "resource/catalog/resource_table.h"

#include <unordered_set>

#include "resource/catalog/resource_router.h"

namespace QL::Resource {
namespace {

using Routers = std::unordered_map<ResourceId, ResourceRouter>;

void InitRouteInfo(Routers& routers, const ResourceManifest& manifest, bool isLocal,
                   const VariantCollector& variants) {
    for (const ResourceManifest::Resource& resource : manifest.GetResources()) {
        if (!variants.IsActiveVariant(resource.Variant)) {
            continue;
        }
        ResourceInfo info = DescribeResource(resource, manifest);
        if (!isLocal) {
            info.DependencyResourceIds =
                GetDependencyResourceIds(resource, manifest.GetResources(), variants);
        }
        ResourceRouter& router =
            routers.try_emplace(info.ResourceId, info.ResourceId).first->second;
        router.SetInfo(isLocal, std::move(info));
    }
}

}  // namespace

ResourceTable ResourceTable::Route(const ResourceManifest& local, const ResourceManifest& sandbox,
                                   const VariantCollector& variants) {
    Routers routers(sandbox.GetResources().size());
    InitRouteInfo(routers, local, true, variants);
    InitRouteInfo(routers, sandbox, false, variants);

    ResourceTable table{.manifest = sandbox, .assetInfos = AssetIndex(sandbox)};
    table.resourceInfos.reserve(routers.size());
    for (auto& [id, router] : routers) {
        router.ResolveStatus();
        if (router.Status() != ResourceRouter::StoreStatus::Obsolete) {
            table.resourceInfos.emplace(id, std::make_shared<ResourceInfo>(router.TakeInfo()));
        }
    }
    return table;
}

std::shared_ptr<ResourceInfo> ResourceTable::FindResource(const ResourceId& id) const {
    const auto found = resourceInfos.find(id);
    return found != resourceInfos.end() ? found->second : nullptr;
}

std::shared_ptr<ResourceInfo> ResourceTable::FindResourceOf(std::string_view assetName) const {
    const ResourceId* id = assetInfos.Find(assetName);
    return id ? FindResource(*id) : nullptr;
}

ResourceInfo DescribeResource(const ResourceManifest::Resource& resource,
                              const ResourceManifest& manifest) {
    return {.ResourceId = resource.Id(),
            .FileSystemName = manifest.GetFileSystemNames()[resource.FileSystemIndex],
            .LoadType = resource.LoadType,
            .Length = resource.Length,
            .HashCode = resource.HashCode,
            .VerifyCode = resource.VerifyCode,
            .UpdateTag = resource.UpdateTag,
            .NameAppendHash = manifest.AppendHash()};
}

std::vector<ResourceId> GetDependencyResourceIds(
    const ResourceManifest::Resource& resource,
    const std::vector<ResourceManifest::Resource>& resources, const VariantCollector& variants) {
    std::vector<ResourceId> ids;
    std::unordered_set<ResourceId> seen;
    for (const std::int32_t index : resource.DependencyIndexes) {
        const ResourceManifest::Resource& dependency = resources.at(index);
        ResourceId id(dependency.Name,
                      variants.IsActiveVariant(dependency.Variant)
                          ? dependency.Variant
                          : variants.GetTargetVariant(dependency.Variant).value_or(""),
                      dependency.Extension);
        if (seen.insert(id).second) {
            ids.push_back(std::move(id));
        }
    }
    return ids;
}

}  // namespace QL::Resource
