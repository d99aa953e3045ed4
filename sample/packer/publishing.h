#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sample/content_builder.h"
#include "sample/packer/key_store.h"

namespace QL::Sample {

struct Publication {
    int version = 0;
    /// False when the CDN held this content already, and nothing was published.
    bool isNew = false;
    /// The files' paths, in the order written, the manifests among them.
    std::vector<std::string> written;
};

/// Beside each platform's manifest: the Base64 public key that the served code is signed with, so
/// that a later publication can name the key that the devices in the field trust.
inline constexpr std::string_view PublishedKeyFileName = "code-signing-key.pub";

struct PublishOptions {
    /// Null for a folder that only tries updates out: the folder alone counts its versions.
    const KeyStore* keys = nullptr;
    /// The public half of the key that the release's code is signed with.
    Bytes publicKey;
    /// Whether the code that the folder serves has to be signed with that key already.
    bool isKeyChecked = true;
};

/// Publishes the release into the CDN folder, one folder for each platform, as an update of what
/// the folder holds. Its version is one more than the highest that the folder's manifests or the
/// key store name, or stays when the folder holds the same content already. Nothing is removed or
/// changed: the resource files go first, each one whole, then each manifest, so that a device never
/// reads a manifest whose files are not all there, and last the record of the key. Before anything
/// is written, the publication fails when a file that the folder holds has other bytes, as a
/// release without hashed names can make, and, where the key is checked, when the code that the
/// folder serves is not signed with the release's key: devices would refuse every update after.
Publication Publish(ContentSource release, const std::filesystem::path& cdn,
                    const std::vector<std::string>& platforms, const PublishOptions& options);

}  // namespace QL::Sample
