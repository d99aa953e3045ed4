#pragma once

#include <memory>
#include <unordered_map>

#include "resource/catalog/asset_index.h"
#include "resource/manifest/resource_info.h"
#include "resource/manifest/resource_manifest.h"
#include "resource/manifest/variant_collector.h"

namespace QL::Resource {

/// The resources of the active variants, and the assets of all. Making one touches no file, so any
/// thread may; what lives in the sandbox is not ready as yet.
struct ResourceTable {
    /// Both manifests have been validated. Without a sandbox manifest, pass the package's twice.
    /// Throws FrameworkException for two assets of one name.
    [[nodiscard]] static ResourceTable Route(const ResourceManifest& local,
                                             const ResourceManifest& sandbox,
                                             const VariantCollector& variants);

    /// Null when absent.
    [[nodiscard]] std::shared_ptr<ResourceInfo> FindResource(const ResourceId& id) const;
    [[nodiscard]] std::shared_ptr<ResourceInfo> FindResourceOf(std::string_view assetName) const;

    /// The newer of the two.
    ResourceManifest manifest;
    std::unordered_map<ResourceId, std::shared_ptr<ResourceInfo>> resourceInfos;
    AssetIndex assetInfos;
};

/// A manifest's entry as a record, without its dependencies.
[[nodiscard]] ResourceInfo DescribeResource(const ResourceManifest::Resource& resource,
                                            const ResourceManifest& manifest);

/// Each once, in their order, and with an inactive variant replaced by its target.
[[nodiscard]] std::vector<ResourceId> GetDependencyResourceIds(
    const ResourceManifest::Resource& resource,
    const std::vector<ResourceManifest::Resource>& resources, const VariantCollector& variants);

}  // namespace QL::Resource
