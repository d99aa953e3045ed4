/*
 * Turns a manifest's bytes into a ResourceManifest, and checks that its contents fit together.
 * ReadManifest inflates compressed bytes under a size limit and deserializes them, but leaves the
 * checks to ValidateManifest, a separate call to be made before the indexes are relied on.
 * ValidateManifest gathers the names of resources and containers in one FileTree, which looks for
 * the remaining clashes once everything has been added. The kind that both functions take only
 * serves to word the errors.
 */
#include "resource/manifest/manifest_file.h"

#include <algorithm>
#include <unordered_set>

#include "base/utility/compression.h"
#include "base/utility/path.h"
#include "platform/runtime/memory_stream.h"
#include "platform/runtime/string_map.h"
#include "resource/download/download_task.h"
#include "resource/file_system/container_format.h"
#include "resource/manifest/resource_manifest_serializer.h"

namespace QL::Resource {
namespace {

using Utility::Text::Format;

/// Refuses to grow beyond what a manifest may be, however well its bytes were compressed.
/// Only takes bytes: they are read back from `bytes`.
class InflatedManifest final : public Platform::PositionedStream {
public:
    [[nodiscard]] bool CanRead() const override { return false; }
    [[nodiscard]] std::size_t Read(ByteSpan /*buffer*/) override { return 0; }
    [[nodiscard]] std::int64_t Length() const override { return std::ssize(bytes); }

    void Write(ByteView piece) override {
        // Compares with the room that is left, before anything is stored, so no sum can overflow.
        // With 10 bytes left, a piece of 10 still fits and one of 11 throws.
        if (std::ssize(piece) > MaxManifestLength - Length()) {
            throw FrameworkException("The manifest is too large.");
        }
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        Advance(piece.size());
    }

    Bytes bytes;
};

/// The files that a manifest puts under one root.
class FileTree {
public:
    explicit FileTree(std::string_view kind) : m_Kind(kind) {}

    void Add(std::string_view name) {
        std::string path = Utility::Path::GetRegularPath(name);
        // Each file has one spelling. The manifest's name also begins those of the sandbox's own.
        if (path.find("//") != path.npos || path.find("/./") != path.npos ||
            path.starts_with("./") || path.ends_with('/') || path.ends_with("/.") ||
            path.starts_with(ResManifestFileName)) {
            throw FrameworkException(Format("Invalid file name {0} in {1} manifest", name, m_Kind));
        }
        // Notes every parent directory: "a/b/c.dat" gives "a" and "a/b". This has to be done
        // before the path is moved into the set of files.
        for (auto slash = path.find('/'); slash != path.npos; slash = path.find('/', slash + 1)) {
            if (const auto directory = std::string_view(path).substr(0, slash);
                !m_Directories.contains(directory)) {
                m_Directories.emplace(directory);
            }
        }
        if (!m_Files.insert(std::move(path)).second) {
            FailAsDuplicated(name);
        }
    }

    // Must follow the last Add, since names come in any order: a file "a/b" clashes only once
    // "a/b/c.dat" has made "a/b" a directory as well.
    void CheckWhole() const {
        for (const std::string& file : m_Files) {
            CheckIsNoPartialFile(file);
        }
        for (const std::string& directory : m_Directories) {
            CheckIsNoPartialFile(directory);
            if (m_Files.contains(directory)) {
                FailAsDuplicated(directory);
            }
        }
    }

    [[noreturn]] void FailAsDuplicated(std::string_view name) const {
        throw FrameworkException(Format("Duplicated {0} in {1} manifest", name, m_Kind));
    }

private:
    // A file's partial download is named after it with the suffix added, so nothing else may bear
    // that name while the file itself is listed. Without that file, a name with the suffix is
    // accepted. The suffix is tested first, which keeps the subtraction from going below zero.
    void CheckIsNoPartialFile(std::string_view path) const {
        if (path.ends_with(m_PartialSuffix) &&
            m_Files.contains(path.substr(0, path.size() - m_PartialSuffix.size()))) {
            FailAsDuplicated(path);
        }
    }

    // The partial path of an empty name is the suffix alone.
    const std::string m_PartialSuffix = Download::PartialPathOf({});
    std::string_view m_Kind;
    Platform::StringSet m_Files;
    Platform::StringSet m_Directories;
};

template <class Entry>
bool IsIndexOf(std::int32_t index, const std::vector<Entry>& entries) {
    // With 3 entries, 0 to 2 pass, while -1 and 3 fail. An empty list has no valid index.
    return index >= 0 && index < std::ssize(entries);
}

bool IsSound(const ResourceManifest::Resource& resource, const ResourceId& id,
             const ResourceManifest& manifest) {
    // The order matters: the container's index is checked before it is used to look up the name.
    // An enum may hold a number beyond its last enumerator, which is refused here; being unsigned,
    // it needs no lower bound. The limit on the name's length applies only to a resource in a
    // container.
    return resource.Length >= 0 && resource.LoadType <= LoadType::LoadFromStreamAndDecrypt &&
           resource.UpdateTag <= UpdateTag::OnDemand &&
           IsIndexOf(resource.FileSystemIndex, manifest.GetFileSystemNames()) &&
           (manifest.GetFileSystemNames()[resource.FileSystemIndex].empty() ||
            id.FullName().size() <= FileSystem::StringData::MaxLength) &&
           std::ranges::all_of(resource.DependencyIndexes, [&](std::int32_t index) {
               return IsIndexOf(index, manifest.GetResources());
           });
}

}  // namespace

ResourceManifest ReadManifest(ByteView bytes, std::string_view kind) {
    // Declared outside the branch because `bytes` may come to view its buffer, which must last
    // until Deserialize has returned.
    InflatedManifest inflated;
    if (Utility::Compression::IsSupportedCompression(bytes)) {
        if (!Utility::Compression::Decompress(bytes, inflated)) {
            throw FrameworkException(Format("Failed to decompress {0} manifest.", kind));
        }
        bytes = inflated.bytes;
    }
    Platform::ViewStream stream(bytes);
    return ResourceManifestSerializer().Deserialize(stream);
}

void ValidateManifest(const ResourceManifest& manifest, std::string_view kind) {
    FileTree files(kind);
    std::unordered_set<std::string_view> fullNames(manifest.GetResources().size());
    for (std::size_t i = 0; i < manifest.GetResources().size(); ++i) {
        const ResourceManifest::Resource& resource = manifest.GetResources()[i];
        const ResourceId& id = manifest.GetResourceIds()[i];
        if (!IsSound(resource, id, manifest)) {
            throw FrameworkException(
                Format("Invalid resource {0} in {1} manifest", resource.Name, kind));
        }
        // Checked apart from the file names: when hashes are appended, two resources with the same
        // name but different hashes get different files, and the tree would let both pass.
        if (!fullNames.insert(id.FullName()).second) {
            files.FailAsDuplicated(id.FullName());
        }
        files.Add(manifest.AppendHash() ? id.NameWithHash(resource.HashCode) : id.FullName());
    }
    const auto& containers = manifest.GetFileSystemNames();
    // The set keeps a container that is listed twice from being taken for a duplicated file. An
    // empty name means no container, and so adds no file.
    for (const std::string& name : Platform::StringSet(containers.begin(), containers.end())) {
        if (!name.empty()) {
            files.Add(FileSystemFileName(name));
        }
    }
    files.CheckWhole();

    for (const ResourceManifest::Asset& asset : manifest.GetAssets()) {
        // Refused here, so that code which works on a validated manifest can use both indexes
        // without checking them again.
        if (!IsIndexOf(asset.ResourceIndex, manifest.GetResources()) ||
            !IsIndexOf(asset.DirectoryIndex, manifest.GetAssetDirectories())) {
            throw FrameworkException(Format("Invalid asset {0} in {1} manifest", asset.Name, kind));
        }
    }
}

std::string FileSystemFileName(std::string_view fileSystemName) {
    return Format("{0}.{1}", fileSystemName, FileSystemExt);
}

}  // namespace QL::Resource
