#pragma once

#include <functional>

#include "resource/catalog/damage_repair.h"
#include "resource/loader/load_resource_api.h"

namespace QL::Resource {

/// Hands out the resources that are plain bytes, unmasked. Main thread only.
class BinaryLoader {
public:
    /// `updateResource` starts the download of an on-demand resource. A file of the sandbox that
    /// cannot be read goes to `repair`.
    BinaryLoader(const ResourceCatalog& catalog, ResourceStorage& storage, DamageRepair& repair,
                 std::function<void(const ResourceInfo&)> updateResource)
        : m_Catalog(catalog),
          m_Storage(storage),
          m_Repair(repair),
          m_UpdateResource(std::move(updateResource)) {}

    /// Null unless the asset is a binary that is ready.
    [[nodiscard]] std::shared_ptr<const ResourceInfo> FindReady(
        std::string_view binaryAssetName) const;

    /// A failure without a callback for it is the task's error.
    Platform::Task<> LoadBinary(std::string binaryAssetName, LoadBinaryCallbacks callbacks,
                                std::any userData, std::stop_token stop);

    /// Nothing, and 0, when the container lacks the entry.
    [[nodiscard]] std::optional<Bytes> LoadBinaryFromFileSystem(std::string_view binaryAssetName);
    int LoadBinaryFromFileSystem(std::string_view binaryAssetName, ByteSpan buffer,
                                 FileSystem::BufferRange range);

private:
    Platform::Task<Bytes> Read(std::string binaryAssetName, std::stop_token stop);

    /// Throws LoadError unless the asset is a binary that is ready.
    [[nodiscard]] std::shared_ptr<const ResourceInfo> Require(std::string_view binaryAssetName,
                                                              bool fromFileSystem) const;

    const ResourceCatalog& m_Catalog;
    ResourceStorage& m_Storage;
    DamageRepair& m_Repair;
    std::function<void(const ResourceInfo&)> m_UpdateResource;
};

}  // namespace QL::Resource
