#pragma once

#include <memory>
#include <optional>
#include <span>

#include "resource/catalog/asset_index.h"
#include "resource/catalog/resource_info_map.h"
#include "resource/manifest/resource_info.h"
#include "resource/manifest/resource_manifest.h"
#include "resource/manifest/variant_collector.h"

namespace QL::Resource {

/// The resources of the active variants, and the assets of all. Making one touches no file, so any
/// thread may; what lives in the sandbox is not ready as yet.
struct ResourceTable {
    /// The sandbox's manifest says what there is, and the package serves what it has unchanged.
    /// Both have been validated; without a sandbox manifest, pass the package's twice. Throws
    /// FrameworkException for two assets of one name.
    [[nodiscard]] static ResourceTable Route(const ResourceManifest& local,
                                             const ResourceManifest& sandbox,
                                             const VariantCollector& variants);

    /// Null when absent.
    [[nodiscard]] std::shared_ptr<ResourceInfo> FindResource(const ResourceId& id) const;
    [[nodiscard]] std::shared_ptr<ResourceInfo> FindResourceOf(std::string_view assetName) const;

    /// The newer of the two.
    ResourceManifest manifest;
    ResourceInfoMap resourceInfos;
    AssetIndex assetInfos;
};

/// Those of `resource`, which `resources` holds, each once and in their order, with an inactive
/// variant replaced by its target. Throws std::out_of_range for an index that `resources` lacks.
[[nodiscard]] std::vector<ResourceId> GetDependencyResourceIds(
    const ResourceManifest::Resource& resource,
    std::span<const ResourceManifest::Resource> resources, const VariantCollector& variants);

/// The manifest's resource of that index as a record, without its dependencies.
[[nodiscard]] ResourceInfo DescribeResource(const ResourceManifest& manifest, std::size_t index);

/// For each resource of `newer`, the index that it has in `older`.
[[nodiscard]] std::vector<std::optional<std::size_t>> MatchResources(const ResourceManifest& older,
                                                                     const ResourceManifest& newer);

}  // namespace QL::Resource
