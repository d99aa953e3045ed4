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
    /// Files written, the manifests among them.
    int written = 0;
};

/// Publishes the release into the CDN folder, one folder for each platform, as an update of what
/// the folder holds. Its version is one more than the highest that the folder's manifests or the
/// key store name, or stays when the folder holds the same content already. Without `keys`, as
/// for a folder that only tries updates out, the folder alone counts. Nothing is removed or
/// changed: the resource files go first, each one whole, and each manifest last, so that a device
/// never reads a manifest whose files are not all there. A file that the folder holds with other
/// bytes, as a release without hashed names can make, fails the publication before anything is
/// written.
Publication Publish(ContentSource release, const std::filesystem::path& cdn,
                    const std::vector<std::string>& platforms, const KeyStore* keys);

}  // namespace QL::Sample
