#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sample/content_builder.h"

// A game's content as its resource manifest describes it: a JSON file beside the content that says
// which files make each resource and how the resource travels. Failures throw
// std::invalid_argument or std::runtime_error with a message that names the file at fault.
namespace QL::Sample {

/// Where content files come from. A folder's files keep their paths inside it, under `prefix`
/// when there is one; a single file is the asset named `prefix`.
struct ContentFolder {
    std::string prefix;
    std::filesystem::path path;

    /// "[<prefix>=]<path>"
    [[nodiscard]] static ContentFolder Parse(const std::string& text);

    /// Where the file of that asset name, which CollectContent found here, is.
    [[nodiscard]] std::filesystem::path PathOf(std::string_view assetName) const;
};

/// The platform folders that a CDN may hold.
inline const std::vector<std::string> Platforms = {"Android", "IOS", "Windows64", "WebGL"};

struct GameDescription {
    std::string identifier;
    std::string appVersion;
    /// Those of `Platforms` that the CDN tree is packed for.
    std::vector<std::string> platforms;
    /// The platform that the package acts as.
    std::string packagePlatform;
    std::filesystem::path launchScene;
    /// Needed by a package, and not by an update.
    std::optional<std::filesystem::path> publishSettings;
    bool appendHash = true;
    bool compressManifest = true;

    struct Resource {
        ResourceSource source;
        /// Asset names, as content files are named; "*" stands for any run of characters but
        /// "/", and "**" for any run at all.
        std::vector<std::string> patterns;
        /// Its code files are signed.
        bool isSigned = false;
        /// Left out of a release whose content has none of its files.
        bool isOptional = false;
    };
    std::vector<Resource> resources;

    /// Reads the manifest. Paths in it are relative to its folder.
    [[nodiscard]] static GameDescription Read(const std::filesystem::path& file);
};

/// The folders' files by their asset names, each with the folder that it is in, which has to
/// outlive the map; a later folder's file replaces an earlier one's of the same name. Files and
/// folders whose names start with "." are left out.
using ContentFiles = std::map<std::string, const ContentFolder*>;
[[nodiscard]] ContentFiles CollectContent(const std::vector<ContentFolder>& folders);

/// The resources of one release of the content. Every content file must belong to exactly one
/// resource, and every resource that is not optional must have its files. `sign` turns a code
/// file into the file that ships.
[[nodiscard]] ContentSource DescribeRelease(const GameDescription& game,
                                            const ContentFiles& content,
                                            const std::function<Bytes(ByteView)>& sign);

/// Whether the asset name matches the pattern, as GameDescription::Resource::patterns reads it.
[[nodiscard]] bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace QL::Sample
