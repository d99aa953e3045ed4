#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "resource/manifest/resource_manifest.h"
#include "sample/zip_writer.h"

namespace QL::Sample {

struct ResourceSource {
    std::string name;
    std::string variant;
    std::string extension{Resource::ResourceManifest::DefaultExtension};
    Resource::LoadType loadType = Resource::LoadType::LoadFromFile;
    /// Empty for a loose file.
    std::string fileSystemName;
    Resource::UpdateTag updateTag = Resource::UpdateTag::Prerequisite;
    /// By their full names. A binary has exactly one.
    Files assets;
    /// The full names of other resources.
    std::vector<std::string> dependencies;
};

struct ContentSource {
    std::string nativeVersion;
    int resourceVersion = 0;
    bool appendHash = false;
    bool compressManifest = false;
    std::vector<ResourceSource> resources;
};

/// One version of a game's content, packed and masked, with its manifest. Failures throw.
class Content {
public:
    /// Takes the assets' bytes over as it packs them.
    explicit Content(ContentSource source);

    [[nodiscard]] const Resource::ResourceManifest& Manifest() const { return m_Manifest; }

    /// The manifest as its file holds it.
    [[nodiscard]] ByteView ManifestFile() const { return m_ManifestFile; }

    /// The file of the manifest's resource of that index, as it is stored.
    [[nodiscard]] ByteView Stored(std::size_t index) const { return m_Stored.at(index); }

    /// Gives the manifest another version. The resources' files stay as they are.
    void SetResourceVersion(int version);

    /// What belongs in a platform's folder on the CDN: every resource as a file of its own.
    [[nodiscard]] Files CdnFiles() const;

    /// What belongs in a package's "assets/": loose files and containers, and nothing on demand.
    [[nodiscard]] Files PackageFiles() const;

private:
    Resource::ResourceManifest m_Manifest;
    bool m_IsManifestCompressed = false;
    Bytes m_ManifestFile;
    /// In the manifest's order.
    std::vector<Bytes> m_Stored;
};

/// The file of that name in the directory. Throws std::invalid_argument when the name is absolute
/// or leads out of the directory.
[[nodiscard]] std::filesystem::path FileIn(const std::filesystem::path& directory,
                                           std::string_view name);

/// Creates the directories on the way. Writes nothing when a name would lead out of the directory.
void WriteFiles(const Files& files, const std::filesystem::path& directory);

}  // namespace QL::Sample
