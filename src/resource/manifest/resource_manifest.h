#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resource/manifest/load_type.h"
#include "resource/manifest/resource_id.h"

namespace QL::Resource {

/// What one version of the content consists of. It never changes, so copies share their tables and
/// any thread may read them. Its indexes and enumerations are as they were read, and unchecked.
class ResourceManifest {
public:
    static constexpr std::string_view DefaultExtension = "res";

    struct Asset {
        /// The asset's full name is its directory with this behind it.
        std::string Name;
        std::int32_t ResourceIndex = 0;
        std::int32_t DirectoryIndex = 0;

        friend bool operator==(const Asset&, const Asset&) = default;
    };

    struct Resource {
        [[nodiscard]] ResourceId Id() const { return {Name, Variant, Extension}; }

        std::string Name;
        std::string Variant;
        std::string Extension{DefaultExtension};
        QL::Resource::LoadType LoadType = {};
        /// Selects an empty name for a loose file.
        std::uint8_t FileSystemIndex = 0;
        std::int32_t Length = 0;
        /// The mask's key, and what a patch compares.
        std::int32_t HashCode = 0;
        /// The CRC-32 of the file as it is stored.
        std::int32_t VerifyCode = 0;
        QL::Resource::UpdateTag UpdateTag = {};
        std::vector<std::int32_t> DependencyIndexes;

        friend bool operator==(const Resource&, const Resource&) = default;
    };

    struct Contents {
        /// The version of the application that it was built for.
        std::string NativeVersion;
        std::int32_t ResourceVersion = 0;
        std::vector<std::string> AssetDirectories;
        std::vector<std::string> FileSystemNames;
        std::vector<Asset> Assets;
        std::vector<Resource> Resources;
        /// Whether loose files and downloads carry the hash code in their names.
        bool AppendHash = false;

        friend bool operator==(const Contents&, const Contents&) = default;
    };

    /// An invalid manifest.
    ResourceManifest() = default;
    /// Throws std::invalid_argument for a resource without a name or an extension.
    explicit ResourceManifest(Contents contents);

    [[nodiscard]] bool IsValid() const { return m_Data != nullptr; }
    [[nodiscard]] std::string_view NativeVersion() const;
    [[nodiscard]] std::int32_t ResourceVersion() const;
    [[nodiscard]] bool AppendHash() const;

    /// These throw FrameworkException for an invalid manifest.
    [[nodiscard]] const Contents& GetContents() const;
    [[nodiscard]] const auto& GetAssetDirectories() const { return GetContents().AssetDirectories; }
    [[nodiscard]] const auto& GetFileSystemNames() const { return GetContents().FileSystemNames; }
    [[nodiscard]] const auto& GetAssets() const { return GetContents().Assets; }
    [[nodiscard]] const auto& GetResources() const { return GetContents().Resources; }

    /// Of the resources, in their order.
    [[nodiscard]] const std::vector<ResourceId>& GetResourceIds() const;

private:
    struct Data {
        Contents contents;
        std::vector<ResourceId> ids;
    };

    [[nodiscard]] const Data& Checked() const;

    std::shared_ptr<const Data> m_Data;
};

}  // namespace QL::Resource
