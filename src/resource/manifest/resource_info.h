#pragma once

#include <string>
#include <vector>

#include "resource/manifest/load_type.h"
#include "resource/manifest/resource_id.h"

namespace QL::Resource {

/// A place under the package's root or the sandbox's.
struct StoredFile {
    /// Empty for a loose file.
    std::string fileSystemName;
    /// The file's path from the root, or its name in the container.
    std::string name;
};

/// What the resource module knows about one resource.
struct ResourceInfo {
    [[nodiscard]] bool UseFileSystem() const { return !FileSystemName.empty(); }
    [[nodiscard]] bool IsLoadFromBinary() const { return IsBinary(LoadType); }
    void MarkReady(bool isReady) { IsReady = isReady; }

    /// Its name as a loose file, on the CDN and in the download cache.
    [[nodiscard]] std::string FileName() const {
        return NameAppendHash ? ResourceId.NameWithHash(HashCode) : ResourceId.FullName();
    }

    [[nodiscard]] StoredFile Stored() const {
        return {FileSystemName, UseFileSystem() ? ResourceId.FullName() : FileName()};
    }

    /// Whether two descriptions of one resource are of the same bytes, kept in the same way.
    [[nodiscard]] bool HasSameContent(const ResourceInfo& other) const {
        return FileSystemName == other.FileSystemName && LoadType == other.LoadType &&
               Length == other.Length && HashCode == other.HashCode;
    }

    /// The same, and in the same place.
    [[nodiscard]] bool IsSameFile(const ResourceInfo& other) const {
        return HasSameContent(other) && InSandbox == other.InSandbox &&
               (UseFileSystem() || NameAppendHash == other.NameAppendHash);
    }

    QL::Resource::ResourceId ResourceId;
    std::vector<QL::Resource::ResourceId> DependencyResourceIds;
    /// The container that it lives in; empty for a loose file.
    std::string FileSystemName;
    QL::Resource::LoadType LoadType = {};
    std::int32_t Length = 0;
    std::int32_t HashCode = 0;
    std::int32_t VerifyCode = 0;
    QL::Resource::UpdateTag UpdateTag = {};
    /// As the manifest that describes the file has it.
    bool NameAppendHash = false;
    /// Otherwise it is in the package.
    bool InSandbox = false;
    /// Whether the file is there and may be loaded.
    bool IsReady = false;
    /// Not ready only because a patch is at work on the file, so that it is worth waiting for.
    bool IsBeingReplaced = false;
    /// Changes whenever the file may have. What was loaded under another revision is out of date.
    int Revision = 0;
};

struct AssetInfo {
    std::string AssetName;
    /// The resource that holds the asset.
    QL::Resource::ResourceId ResourceId;
};

}  // namespace QL::Resource
