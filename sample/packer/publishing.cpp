#include "sample/packer/publishing.h"

#include <algorithm>
#include <optional>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "resource/manifest/manifest_file.h"

namespace QL::Sample {
namespace {

namespace fs = std::filesystem;
using Resource::ResManifestFileName;
using Resource::ResourceManifest;

/// The manifest that the platform's folder serves, if any.
std::optional<ResourceManifest> Published(const fs::path& folder) {
    const fs::path file = folder / ResManifestFileName;
    const auto bytes = Platform::ReadFile(file.string());
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return Resource::ReadManifest(*bytes, "update");
    } catch (const std::exception& error) {
        throw std::runtime_error(Platform::Format(
            "{0} is no manifest ({1}): the folder holds no publication to go on from.",
            file.string(), error.what()));
    }
}

/// Writes the file unless it holds these bytes already. Answers whether it wrote.
bool Put(const fs::path& file, ByteView contents) {
    if (const auto existing = Platform::ReadFile(file.string());
        existing && std::ranges::equal(*existing, contents)) {
        return false;
    }
    Platform::ReplaceFile(file.string(), contents);
    return true;
}

}  // namespace

Publication Publish(ContentSource release, const fs::path& cdn,
                    const std::vector<std::string>& platforms, const KeyStore* keys) {
    std::vector<std::optional<ResourceManifest>> published;
    int last = 0;
    for (const std::string& platform : platforms) {
        published.push_back(Published(cdn / platform));
        last = std::max(last, published.back() ? published.back()->ResourceVersion() : 0);
    }
    const int recorded = keys ? keys->PublishedVersion() : 0;

    // The same content as the CDN serves needs no new version: devices that hold it stay.
    release.resourceVersion = last;
    std::optional<Content> content;
    if (last > 0) {
        content.emplace(release);
    }
    const bool isSame =
        content && std::ranges::all_of(published, [&](const auto& manifest) {
            return manifest && manifest->GetContents() == content->Manifest().GetContents();
        });
    Publication publication{.version = isSame ? last : std::max({last, recorded, 1}) + 1,
                            .isNew = !isSame};
    if (!isSame) {
        release.resourceVersion = publication.version;
        content.emplace(release);
    }

    Files files = content->CdnFiles();
    const auto manifest = files.extract(std::string(ResManifestFileName));
    for (const std::string& platform : platforms) {
        for (const auto& [name, contents] : files) {
            publication.written += Put(FileIn(cdn / platform, name), contents) ? 1 : 0;
        }
    }
    // A manifest's bytes differ each time it is written, even for the same contents.
    for (const std::string& platform : isSame ? std::vector<std::string>() : platforms) {
        Platform::ReplaceFile((cdn / platform / ResManifestFileName).string(), manifest.mapped());
        ++publication.written;
    }
    if (keys && publication.version > recorded) {
        keys->SetPublishedVersion(publication.version);
    }
    return publication;
}

}  // namespace QL::Sample
