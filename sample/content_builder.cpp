#include "sample/content_builder.h"

#include <algorithm>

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

void Check(bool holds, std::string_view problem, std::string_view name) {
    if (!holds) {
        throw std::invalid_argument(Platform::Format(problem, name));
    }
}

/// Adds the name when it is new.
std::int32_t IndexOf(std::vector<std::string>& names, const std::string& name) {
    const auto index = std::ranges::find(names, name) - names.begin();
    if (index == std::ssize(names)) {
        names.push_back(name);
    }
    return static_cast<std::int32_t>(index);
}

/// Fills in the entry's length and codes, and answers the file as it is stored.
Bytes Pack(const ResourceSource& source, ResourceManifest::Resource& entry) {
    const bool isBinary = IsBinary(source.loadType);
    Check(!isBinary || source.assets.size() == 1, "The binary '{0}' needs exactly one asset.",
          source.name);
    Bytes bytes = isBinary ? source.assets.begin()->second : MakeZip(source.assets);
    entry.Length = static_cast<std::int32_t>(bytes.size());
    entry.HashCode = GetCrc32(bytes);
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
    return std::move(compress ? packed : plain).TakeContents();
}

Bytes MakeContainer(const std::string& name, const Files& files) {
    Platform::MemoryStream bytes;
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

Content::Content(const ContentSource& source) {
    ResourceManifest::Contents manifest{.NativeVersion = source.nativeVersion,
                                        .ResourceVersion = source.resourceVersion,
                                        .AppendHash = source.appendHash};
    std::map<std::string, std::int32_t> indexes;
    for (const ResourceSource& resource : source.resources) {
        const auto index = static_cast<std::int32_t>(manifest.Resources.size());
        const std::int32_t fileSystemIndex =
            IndexOf(manifest.FileSystemNames, resource.fileSystemName);
        Check(fileSystemIndex <= UINT8_MAX, "'{0}' is one container too many.",
              resource.fileSystemName);
        ResourceManifest::Resource entry{
            .Name = resource.name,
            .Variant = resource.variant,
            .Extension = resource.extension,
            .LoadType = resource.loadType,
            .FileSystemIndex = static_cast<std::uint8_t>(fileSystemIndex),
            .UpdateTag = resource.updateTag};
        m_Stored.push_back(Pack(resource, entry));
        indexes.emplace(entry.Id().FullName(), index);
        manifest.Resources.push_back(std::move(entry));
        for (const auto& [assetName, contents] : resource.assets) {
            const std::size_t split = assetName.rfind('/') + 1;
            manifest.Assets.push_back(
                {assetName.substr(split), index,
                 IndexOf(manifest.AssetDirectories, assetName.substr(0, split))});
        }
    }
    for (std::size_t i = 0; i < source.resources.size(); ++i) {
        for (const std::string& dependency : source.resources[i].dependencies) {
            Check(indexes.contains(dependency), "There is no resource '{0}' to depend on.",
                  dependency);
            manifest.Resources[i].DependencyIndexes.push_back(indexes[dependency]);
        }
    }
    m_Manifest = ResourceManifest(std::move(manifest));
    Resource::ValidateManifest(m_Manifest, "new");
    m_ManifestFile = Serialize(m_Manifest, source.compressManifest);
}

Files Content::CdnFiles() const {
    Files files = {{std::string(Resource::ResManifestFileName), m_ManifestFile}};
    for (std::size_t i = 0; i < m_Stored.size(); ++i) {
        files[DescribeResource(m_Manifest, i).FileName()] = m_Stored[i];
    }
    return files;
}

Files Content::PackageFiles() const {
    std::map<std::string, Files> byContainer;
    for (std::size_t i = 0; i < m_Stored.size(); ++i) {
        const auto info = DescribeResource(m_Manifest, i);
        if (info.UpdateTag == Resource::UpdateTag::Prerequisite) {
            byContainer[info.FileSystemName][info.Stored().name] = m_Stored[i];
        }
    }
    Files files = std::move(byContainer[""]);
    byContainer.erase("");
    for (const auto& [name, entries] : byContainer) {
        files[Resource::FileSystemFileName(name)] = MakeContainer(name, entries);
    }
    files[std::string(Resource::ResManifestFileName)] = m_ManifestFile;
    return files;
}

std::filesystem::path FileIn(const std::filesystem::path& directory, std::string_view name) {
    const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
    Check(!relative.empty() && !relative.has_root_path() && relative != "." &&
              *relative.begin() != "..",
          "'{0}' would lead out of the folder that it is written to.", name);
    return directory / relative;
}

void WriteFiles(const Files& files, const std::filesystem::path& directory) {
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
