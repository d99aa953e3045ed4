#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "resource/manifest/resource_manifest.h"

namespace QL::Resource {

/// Finds the resource that holds an asset. A game has very many assets, so this is one flat hash
/// table over the manifest's own entries, with no copy of any name. Any thread may read it.
class AssetIndex {
public:
    AssetIndex() = default;

    /// The manifest has been validated. Throws FrameworkException for two assets of one name.
    explicit AssetIndex(const ResourceManifest& manifest);

    /// Null when there is no such asset.
    [[nodiscard]] const ResourceId* Find(std::string_view assetName) const;

private:
    struct Slot {
        static constexpr std::int32_t Empty = -1;

        std::uint32_t hash = 0;
        std::int32_t assetIndex = Empty;
    };

    /// The slot that holds the asset, or the empty one where it belongs.
    [[nodiscard]] std::size_t Probe(std::string_view assetName, std::uint32_t hash) const;

    ResourceManifest m_Manifest;
    /// A power of two, and never full.
    std::vector<Slot> m_Slots{1};
};

}  // namespace QL::Resource
