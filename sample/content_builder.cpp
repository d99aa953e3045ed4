/*
 * Turns a description of resources into the files that a client loads: the packed resources, and a
 * manifest that lists them with their assets, directories, containers and dependencies. The
 * constructor does the packing once and consumes its source. CdnFiles and PackageFiles then lay
 * the same stored bytes out in two ways, and WriteFiles puts such a set on disk. Throughout, the
 * stored file at an index belongs to the manifest's resource at that index, so the two must keep
 * the same order.
 */
#include "sample/content_builder.h"

#include <algorithm>
#include <unordered_map>

#include "base/utility/default_compression_helper.h"
#include "base/utility/verifier.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/memory_stream.h"
#include "resource/catalog/resource_table.h"
#include "resource/file_system/container.h"
#include "resource/loader/resource_mask.h"
#include "resource/manifest/manifest_file.h"
#include "resource/manifest/resource_manifest_serializer.h"
#include "sample/memory_file_system_stream.h"

namespace QL::Sample {
namespace {

using Resource::ResourceManifest;
using Utility::Verifier::GetCrc32;

// Throws std::invalid_argument with the name set into the problem's text. Serialize and
// MakeContainer do their actual writing inside the condition, so those calls are more than checks.
void Check(bool holds, std::string_view problem, std::string_view name) {
    if (!holds) {
        throw std::invalid_argument(Platform::Format(problem, name));
    }
}

/// Numbers the names of a manifest's table in the order that they first come.
class NameTable {
public:
    // Keeps a reference to the manifest's own list, which must outlive the table and stay where it
    // is while names are added.
    explicit NameTable(std::vector<std::string>& names) : m_Names(names) {}

    /// Adds the name when it is new.
    std::int32_t IndexOf(std::string_view name) {
        // The size of the list before the name is added is the index that the name gets. For a
        // known name try_emplace changes nothing and gives back the earlier index.
        const auto [found, isNew] =
            m_Indexes.try_emplace(std::string(name), static_cast<std::int32_t>(m_Names.size()));
        if (isNew) {
            m_Names.emplace_back(name);
        }
        return found->second;
    }

private:
    std::vector<std::string>& m_Names;
    std::unordered_map<std::string, std::int32_t> m_Indexes;
};

/// Fills in the entry's length and codes, and answers the file as it is stored.
/// A binary's bytes are taken from the source.
Bytes Pack(ResourceSource& source, ResourceManifest::Resource& entry) {
    const bool isBinary = IsBinary(source.loadType);
    Check(!isBinary || source.assets.size() == 1, "The binary '{0}' needs exactly one asset.",
          entry.Name);
    // Moving out a binary's bytes leaves its asset's name in place, which the constructor still
    // reads afterwards for the manifest.
    Bytes bytes = isBinary ? std::move(source.assets.begin()->second) : MakeZip(source.assets);
    entry.Length = static_cast<std::int32_t>(bytes.size());
    entry.HashCode = GetCrc32(bytes);
    // Length and HashCode go into this call, so they have to be filled in before it. HashCode is
    // thus taken from the bytes before the call, and VerifyCode from the bytes after it, as they
    // are stored.
    Resource::DecryptResource(bytes, {.ResourceId = entry.Id(),
                                      .LoadType = entry.LoadType,
                                      .Length = entry.Length,
                                      .HashCode = entry.HashCode});
    entry.VerifyCode = GetCrc32(bytes);
    return bytes;
}

Bytes Serialize(const ResourceManifest& manifest, bool compress) {
    Platform::MemoryStream plain;
    Platform::MemoryStream packed;
    Check(Resource::ResourceManifestSerializer().Serialize(plain, manifest) &&
              (!compress || DefaultCompressionHelper().Compress(plain.Contents(), packed)),
          "'{0}' could not be written.", Resource::ResManifestFileName);
    // Both streams have the same type, so this picks one by reference, and neither is copied
    // before its contents are taken.
    return std::move(compress ? packed : plain).TakeContents();
}

Bytes MakeContainer(const std::string& name, const Files& files) {
    Platform::MemoryStream bytes;
    // One entry for each file: the container is created for exactly as many files as it is about
    // to receive.
    const auto count = static_cast<int>(files.size());
    const auto container = FileSystem::FileSystem::Create(
        name, FileSystem::FileSystemAccess::Write, std::make_unique<MemoryFileSystemStream>(bytes),
        count, count);
    for (const auto& [fileName, contents] : files) {
        Check(container->WriteFile(fileName, contents), "'{0}' does not fit its container.",
              fileName);
    }
    return std::move(bytes).TakeContents();
}

}  // namespace

Content::Content(ContentSource source) : m_IsManifestCompressed(source.compressManifest) {
    ResourceManifest::Contents manifest{.NativeVersion = source.nativeVersion,
                                        .ResourceVersion = source.resourceVersion,
                                        .AppendHash = source.appendHash};
    // Both tables write straight into the manifest's lists, so they are done with before the
    // manifest is moved from below.
    NameTable fileSystemNames(manifest.FileSystemNames);
    NameTable directories(manifest.AssetDirectories);
    std::size_t assetCount = 0;
    for (const ResourceSource& resource : source.resources) {
        assetCount += resource.assets.size();
    }
    manifest.Resources.reserve(source.resources.size());
    manifest.Assets.reserve(assetCount);
    m_Stored.reserve(source.resources.size());
    for (ResourceSource& resource : source.resources) {
        const auto index = static_cast<std::int32_t>(manifest.Resources.size());
        const std::int32_t fileSystemIndex = fileSystemNames.IndexOf(resource.fileSystemName);
        // The entry keeps this index in a single byte, so 256 different names fit, numbered 0 to
        // 255. The cast below would wrap for one more.
        Check(fileSystemIndex <= UINT8_MAX, "'{0}' is one container too many.",
              resource.fileSystemName);
        ResourceManifest::Resource& entry =
            manifest.Resources.emplace_back(ResourceManifest::Resource{
                .Name = std::move(resource.name),
                .Variant = std::move(resource.variant),
                .Extension = std::move(resource.extension),
                .LoadType = resource.loadType,
                .FileSystemIndex = static_cast<std::uint8_t>(fileSystemIndex),
                .UpdateTag = resource.updateTag});
        m_Stored.push_back(Pack(resource, entry));
        for (const auto& [assetName, contents] : resource.assets) {
            // The directory keeps its slash: "Art/Orb.png" splits at 4 into "Art/" and "Orb.png".
            // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole name is
            // the asset's and the directory is empty.
            const std::size_t split = assetName.rfind('/') + 1;
            manifest.Assets.push_back(
                {assetName.substr(split), index,
                 directories.IndexOf(std::string_view(assetName).substr(0, split))});
        }
        // Packed: the bytes are not needed again.
        Files().swap(resource.assets);
    }
    // Dependencies wait until every resource is listed, so that one may name a resource that comes
    // after it. The index of full names is built only when something needs it.
    const bool hasDependencies = std::ranges::any_of(
        source.resources,
        [](const ResourceSource& resource) { return !resource.dependencies.empty(); });
    std::unordered_map<std::string, std::int32_t> indexes(
        hasDependencies ? manifest.Resources.size() : 0);
    for (std::size_t i = 0; hasDependencies && i < manifest.Resources.size(); ++i) {
        indexes.emplace(manifest.Resources[i].Id().FullName(), static_cast<std::int32_t>(i));
    }
    for (std::size_t i = 0; i < source.resources.size(); ++i) {
        for (const std::string& dependency : source.resources[i].dependencies) {
            // A dependency has to be spelled as the full name that the resource's Id gives, as
            // that is the key here.
            const auto found = indexes.find(dependency);
            Check(found != indexes.end(), "There is no resource '{0}' to depend on.", dependency);
            manifest.Resources[i].DependencyIndexes.push_back(found->second);
        }
    }
    // All that the source held is in the manifest now, and its file takes memory of its own.
    std::vector<ResourceSource>().swap(source.resources);
    // The manifest is validated before it is serialized, and both work on the finished object
    // rather than on the parts it was built from.
    m_Manifest = ResourceManifest(std::move(manifest));
    Resource::ValidateManifest(m_Manifest, "new");
    m_ManifestFile = Serialize(m_Manifest, m_IsManifestCompressed);
}

// Only the manifest and its file are made anew. The stored resources keep their bytes and codes,
// so a new version needs no repacking.
void Content::SetResourceVersion(int version) {
    ResourceManifest::Contents contents = m_Manifest.GetContents();
    contents.ResourceVersion = version;
    m_Manifest = ResourceManifest(std::move(contents));
    m_ManifestFile = Serialize(m_Manifest, m_IsManifestCompressed);
}

Files Content::CdnFiles() const {
    Files files = {{std::string(Resource::ResManifestFileName), m_ManifestFile}};
    for (std::size_t i = 0; i < m_Stored.size(); ++i) {
        // Every resource is listed as a file of its own, whatever its container or update tag. The
        // file name comes from the current manifest, so it is worked out on each call.
        files[DescribeResource(m_Manifest, i).FileName()] = m_Stored[i];
    }
    return files;
}

Files Content::PackageFiles() const {
    std::map<std::string, Files> byContainer;
    for (std::size_t i = 0; i < m_Stored.size(); ++i) {
        const auto info = DescribeResource(m_Manifest, i);
        // Only prerequisites ship in the package. The manifest added at the end still lists all
        // the resources.
        if (info.UpdateTag == Resource::UpdateTag::Prerequisite) {
            byContainer[info.FileSystemName][info.Stored().name] = m_Stored[i];
        }
    }
    // This group goes into the package as separate files. The lookup adds the group if there was
    // none, so the erase is needed either way to keep the loop below from making a container of
    // it.
    Files files = std::move(byContainer[""]);
    byContainer.erase("");
    for (const auto& [name, entries] : byContainer) {
        files[Resource::FileSystemFileName(name)] = MakeContainer(name, entries);
    }
    files[std::string(Resource::ResManifestFileName)] = m_ManifestFile;
    return files;
}

std::filesystem::path FileIn(const std::filesystem::path& directory, std::string_view name) {
    // Normalizing first resolves inner steps: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused, as are absolute paths and names that come down to the folder
    // itself.
    const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
    Check(!relative.empty() && !relative.has_root_path() && relative != "." &&
              *relative.begin() != "..",
          "'{0}' would lead out of the folder that it is written to.", name);
    return directory / relative;
}

void WriteFiles(const Files& files, const std::filesystem::path& directory) {
    // All names are checked before anything is written, so a bad one throws without leaving half
    // of the files behind. The second loop walks the unchanged set in the same order, which keeps
    // path in step with it.
    std::vector<std::filesystem::path> paths;
    for (const auto& [name, contents] : files) {
        paths.push_back(FileIn(directory, name));
    }
    auto path = paths.begin();
    for (const auto& [name, contents] : files) {
        std::filesystem::create_directories(path->parent_path());
        Platform::FileStream(path->string(), Platform::FileMode::Create).Write(contents);
        ++path;
    }
}

}  // namespace QL::Sample
