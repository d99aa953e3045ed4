#pragma once

#include <string>
#include <vector>

#include "resource/manifest/load_type.h"
#include "resource/manifest/resource_id.h"

namespace QL::Resource {

/// What the resource module knows about one resource.
struct ResourceInfo {
    [[nodiscard]] bool UseFileSystem() const { return !FileSystemName.empty(); }
    [[nodiscard]] bool IsLoadFromBinary() const { return IsBinary(LoadType); }
    void MarkReady(bool isReady) { IsReady = isReady; }

    QL::Resource::ResourceId ResourceId;
    std::vector<QL::Resource::ResourceId> DependencyResourceIds;
    /// The container that it lives in; empty for a loose file.
    std::string FileSystemName;
    QL::Resource::LoadType LoadType = {};
    std::int32_t Length = 0;
    std::int32_t HashCode = 0;
    std::int32_t VerifyCode = 0;
    QL::Resource::UpdateTag UpdateTag = {};
    /// Otherwise it is in the package.
    bool InSandbox = false;
    /// Whether the file is there and may be loaded.
    bool IsReady = false;
};

struct AssetInfo {
    std::string AssetName;
    /// The resource that holds the asset.
    QL::Resource::ResourceId ResourceId;
};

}  // namespace QL::Resource
