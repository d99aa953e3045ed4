#include "sample/packer/publishing.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>

#include "platform/runtime/base64.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/signed_image.h"
#include "resource/catalog/resource_table.h"
#include "resource/loader/resource_mask.h"
#include "resource/manifest/manifest_file.h"
#include "resource/res.h"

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

/// The folders whose files the launch loads as code.
constexpr std::string_view CodeFolders[] = {"AotDlls/", "HotfixDlls/"};

struct ServedCode {
    std::string asset;
    /// As the launch loads it: unmasked, the code followed by its signature.
    Bytes image;
};

/// The code files that the manifest serves from the folder. A file that is not there, or is too
/// short to unmask, has nothing to check: no device could load it either.
std::vector<ServedCode> CodeServed(const fs::path& folder, const ResourceManifest& manifest) {
    std::vector<ServedCode> code;
    const auto& directories = manifest.GetAssetDirectories();
    for (const ResourceManifest::Asset& asset : manifest.GetAssets()) {
        const std::string& directory = directories.at(asset.DirectoryIndex);
        const auto index = static_cast<std::size_t>(asset.ResourceIndex);
        const auto* codeFolder = std::ranges::find_if(CodeFolders, [&](std::string_view name) {
            return directory == Res::GetAssetPath(name);
        });
        if (codeFolder == std::end(CodeFolders) ||
            !IsBinary(manifest.GetResources().at(index).LoadType)) {
            continue;
        }
        const Resource::ResourceInfo info = Resource::DescribeResource(manifest, index);
        auto bytes = Platform::ReadFile(FileIn(folder, info.FileName()).string());
        if (!bytes) {
            continue;
        }
        try {
            Resource::DecryptResource(*bytes, info);
        } catch (const std::exception&) {
            continue;
        }
        code.push_back(
            {Platform::Format("'{0}{1}' ({2})", *codeFolder, asset.Name, info.FileName()),
             std::move(*bytes)});
    }
    return code;
}

/// The key that the folder's record names, if it names one of the right length.
std::optional<Bytes> RecordedKey(const fs::path& folder) {
    const auto record = Platform::ReadFile((folder / PublishedKeyFileName).string());
    if (!record) {
        return std::nullopt;
    }
    std::string_view text = AsText(*record);
    text = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
    auto key = Platform::FromBase64(text);
    if (!key || key->size() != Platform::SignedImage::PublicKeyLength) {
        return std::nullopt;
    }
    return key;
}

/// Refuses a release that the devices which patch from the folder would not run: they trust the
/// key of the code that the folder serves, which their package carries.
void CheckServedKey(const fs::path& folder, const ResourceManifest& manifest,
                    const PublishOptions& options) {
    for (const ServedCode& code : CodeServed(folder, manifest)) {
        if (Platform::SignedImage::Open(code.image, options.publicKey)) {
            continue;
        }
        const std::optional<Bytes> recorded = RecordedKey(folder);
        const std::string served = recorded && Platform::SignedImage::Open(code.image, *recorded)
                                       ? "the key " + Fingerprint(*recorded)
                                       : "a key that the folder does not name";
        const std::string store =
            options.keys ? " of the key store " + options.keys->Folder().string() : "";
        throw std::runtime_error(Platform::Format(
            "{0} serves {1} signed with {2}, and this release is signed with the key {3}{4}. "
            "Devices run only code signed with the key that their package carries, so every "
            "device that patches from this folder would refuse the new code. Nothing was "
            "published. Publish with the key store that signed the release served now. A package "
            "comes to trust a new key only when it is packed with it (ql-packer package with that "
            "key store) and shipped as a new application build; to publish for such packages, "
            "publish with --new-key.",
            folder.string(), code.asset, served, Fingerprint(options.publicKey), store));
    }
}

}  // namespace

Publication Publish(ContentSource release, const fs::path& cdn,
                    const std::vector<std::string>& platforms, const PublishOptions& options) {
    const KeyStore* keys = options.keys;
    std::vector<std::optional<ResourceManifest>> published;
    int last = 0;
    for (const std::string& platform : platforms) {
        published.push_back(Published(cdn / platform));
        if (published.back() && options.isKeyChecked) {
            CheckServedKey(cdn / platform, *published.back(), options);
        }
        last = std::max(last, published.back() ? published.back()->ResourceVersion() : 0);
    }
    const int recorded = keys ? keys->PublishedVersion() : 0;

    // The same content as the CDN serves needs no new version: devices that hold it stay.
    const int next = std::max({last, recorded, 1}) + 1;
    release.resourceVersion = last > 0 ? last : next;
    Content content(std::move(release));
    const bool isSame =
        last > 0 && std::ranges::all_of(published, [&](const auto& manifest) {
            return manifest && manifest->GetContents() == content.Manifest().GetContents();
        });
    if (last > 0 && !isSame) {
        content.SetResourceVersion(next);
    }
    Publication publication{.version = isSame ? last : next, .isNew = !isSame};

    // The resources in the order of their files' names.
    const ResourceManifest& manifest = content.Manifest();
    std::vector<std::string> names;
    names.reserve(manifest.GetResources().size());
    for (std::size_t i = 0; i < manifest.GetResources().size(); ++i) {
        names.push_back(Resource::DescribeResource(manifest, i).FileName());
    }
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&](std::size_t i) -> const std::string& { return names[i]; });
    // Every file is checked before the first is written.
    std::vector<std::pair<const std::string*, std::size_t>> writes;
    for (const std::string& platform : platforms) {
        for (const std::size_t i : order) {
            if (IsToWrite(FileIn(cdn / platform, names[i]), content.Stored(i))) {
                writes.emplace_back(&platform, i);
            }
        }
    }
    publication.written.reserve(writes.size() + 2 * platforms.size());
    // Each file is whole on the disk before its name is, and each folder's names are before any
    // manifest: one sync of a folder for all its files halves what a big release costs.
    std::set<fs::path> folders;
    for (const auto& [platform, i] : writes) {
        const fs::path file = FileIn(cdn / *platform, names[i]);
        Platform::ReplaceFileUnlisted(file.string(), content.Stored(i));
        folders.insert(file.parent_path());
        publication.written.push_back(file.string());
    }
    for (const fs::path& folder : folders) {
        Platform::SyncPath(folder.string());
    }
    // A manifest's bytes differ each time it is written, even for the same contents.
    for (const std::string& platform : isSame ? std::vector<std::string>() : platforms) {
        std::string file = (cdn / platform / ResManifestFileName).string();
        Platform::ReplaceFile(file, content.ManifestFile());
        publication.written.push_back(std::move(file));
    }
    const std::string key = Platform::ToBase64(options.publicKey) + "\n";
    for (const std::string& platform : platforms) {
        std::string file = (cdn / platform / PublishedKeyFileName).string();
        if (const auto held = Platform::ReadFile(file); !held || AsText(*held) != key) {
            Platform::ReplaceFile(file, AsBytes(key));
            publication.written.push_back(std::move(file));
        }
    }
    if (keys && publication.version > recorded) {
        keys->SetPublishedVersion(publication.version);
    }
    return publication;
}

}  // namespace QL::Sample
