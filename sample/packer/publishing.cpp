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

/// Whether the file is still to be written: it is not there yet. A file that is there with other
/// bytes is refused, since devices still patching to the version that it belongs to would fetch
/// bytes that their manifest does not describe.
bool IsToWrite(const fs::path& file, ByteView contents) {
    const auto existing = Platform::ReadFile(file.string());
    if (!existing) {
        return true;
    }
    if (!std::ranges::equal(*existing, contents)) {
        throw std::runtime_error(Platform::Format(
            "{0} holds other bytes than this release's, and a published file is never changed: "
            "devices that are patching to the version that it belongs to would fetch bytes that "
            "their manifest does not describe. Nothing was published. Publish with "
            "\"appendHash\" on, so that each release's files have names of their own.",
            file.string()));
    }
    return false;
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
    // Every file is checked before the first is written.
    std::vector<std::pair<fs::path, const Bytes*>> writes;
    for (const std::string& platform : platforms) {
        for (const auto& [name, contents] : files) {
            if (fs::path file = FileIn(cdn / platform, name); IsToWrite(file, contents)) {
                writes.emplace_back(std::move(file), &contents);
            }
        }
    }
    for (const auto& [file, contents] : writes) {
        Platform::ReplaceFile(file.string(), *contents);
        ++publication.written;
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
