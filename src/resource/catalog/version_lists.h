#pragma once

#include "platform/async/task.h"
#include "resource/catalog/resource_catalog.h"
#include "resource/storage/sandbox.h"

namespace QL::Resource {

/// Fills the catalog from what is on the device. Nothing that is wrong with the sandbox stops a
/// launch: it is logged, and what cannot be trusted is dropped. Main thread only.
class VersionLists {
public:
    VersionLists(ResourceCatalog& catalog, const ResourceStorage& storage, Sandbox& sandbox)
        : m_Catalog(catalog), m_Storage(storage), m_Sandbox(sandbox) {}

    /// Fails when the package's manifest cannot be read.
    Platform::Task<> Read(std::stop_token stop);

    void CheckAndCleanupSandbox();
    void BuildTable();

private:
    Platform::Task<ResourceManifest> ReadOne(std::string path, std::string kind,
                                             std::string unreadable, std::stop_token stop);
    [[nodiscard]] ResourceTable RouteWithSandbox();
    void DropSandbox();

    ResourceCatalog& m_Catalog;
    const ResourceStorage& m_Storage;
    Sandbox& m_Sandbox;
};

}  // namespace QL::Resource
