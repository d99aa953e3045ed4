/*
 * Finds an asset's resource id by its full name, through a hash table with open addressing. The
 * slots hold a hash and an index into the manifest's assets, not the name, so a comparison goes
 * back to the manifest. Building and lookup share one probe, which answers either the slot of the
 * name or the empty one where it would go.
 */
#include "resource/catalog/asset_index.h"

#include <bit>

#include "base/framework_exception.h"
#include "base/utility/text.h"

namespace QL::Resource {
namespace {

std::uint32_t HashOf(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(name));
}

}  // namespace

// The size is a power of two, as the mask in Probe needs, and exceeds the number of assets, so an
// empty slot remains to end each search. Five assets give 5 * 3 / 2 + 1 = 8 slots; none give one.
AssetIndex::AssetIndex(const ResourceManifest& manifest)
    : m_Manifest(manifest), m_Slots(std::bit_ceil(manifest.GetAssets().size() * 3 / 2 + 1)) {
    std::string name;
    for (std::int32_t index = 0; const ResourceManifest::Asset& asset : manifest.GetAssets()) {
        name.assign(manifest.GetAssetDirectories()[asset.DirectoryIndex]).append(asset.Name);
        const std::uint32_t hash = HashOf(name);
        Slot& slot = m_Slots[Probe(name, hash)];
        // Probe stops at a taken slot only when the full names are equal, so this is a true
        // duplicate and no mere hash collision.
        if (slot.assetIndex != Slot::Empty) {
            throw FrameworkException(
                Utility::Text::Format("Duplicated asset {0} in manifest", name));
        }
        slot = {hash, index++};
    }
}

const ResourceId* AssetIndex::Find(std::string_view assetName) const {
    const std::int32_t index = m_Slots[Probe(assetName, HashOf(assetName))].assetIndex;
    return index != Slot::Empty
               ? &m_Manifest.GetResourceIds()[m_Manifest.GetAssets()[index].ResourceIndex]
               : nullptr;
}

std::size_t AssetIndex::Probe(std::string_view assetName, std::uint32_t hash) const {
    const auto isNamed = [&](const ResourceManifest::Asset& asset) {
        const std::string& directory = m_Manifest.GetAssetDirectories()[asset.DirectoryIndex];
        // Compares in two pieces, which spares joining directory and name into a new string for
        // each candidate.
        return assetName.starts_with(directory) && assetName.substr(directory.size()) == asset.Name;
    };
    const std::size_t mask = m_Slots.size() - 1;
    // Steps past the last slot to the first: with 8 slots, hash 15 starts at 7 and goes on at 0.
    for (std::size_t position = hash & mask;; position = (position + 1) & mask) {
        const Slot& slot = m_Slots[position];
        if (slot.assetIndex == Slot::Empty ||
            (slot.hash == hash && isNamed(m_Manifest.GetAssets()[slot.assetIndex]))) {
            return position;
        }
    }
}

}  // namespace QL::Resource
