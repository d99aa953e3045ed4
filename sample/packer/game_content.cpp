/*
 * Turns a game's JSON resource manifest and its content folders into the ContentSource that a
 * release is built from. GameDescription::Read parses and checks the manifest without touching the
 * content, CollectContent maps asset names to the folders that hold them, and DescribeRelease
 * matches the resources' patterns against that map, reads the files and has the signed ones
 * signed. The map holds pointers to the caller's ContentFolder objects, so these must stay in
 * place until DescribeRelease returns.
 */
#include "sample/packer/game_content.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "resource/res.h"
#include "varo/bundle_id.h"

namespace QL::Sample {
namespace {

namespace fs = std::filesystem;
using Platform::Format;
using Platform::Json;
using Resource::LoadType;
using Resource::UpdateTag;

// The position of a name is the value of its LoadType, because ParseLoadType casts the index:
// "LoadFromBinary" is at 4 and becomes the LoadType of value 4. The order must therefore follow
// that of the enum, and a name inserted in the middle would shift the meaning of those after it.
constexpr std::array LoadTypeNames = {"LoadFromFile",
                                      "LoadFromMemory",
                                      "LoadFromMemoryAndQuickDecrypt",
                                      "LoadFromMemoryAndDecrypt",
                                      "LoadFromBinary",
                                      "LoadFromBinaryAndQuickDecrypt",
                                      "LoadFromBinaryAndDecrypt",
                                      "LoadFromStreamAndDecrypt"};

[[noreturn]] void Fail(const std::string& message) {
    throw std::invalid_argument(message);
}

/// Refuses the keys that it does not know, so that a misspelt one does not go unseen.
void CheckKeys(const Json& object, std::initializer_list<std::string_view> known,
               const std::string& where) {
    // Checked before the loop because items() also walks an array, with its indices as keys, and
    // finds nothing at all in a null, which would then pass.
    if (!object.is_object()) {
        Fail(Format("{0} must be an object.", where));
    }
    for (const auto& [key, value] : object.items()) {
        if (std::ranges::find(known, key) == known.end()) {
            Fail(Format("{0} has a field \"{1}\" that means nothing here.", where, key));
        }
    }
}

// Gives the fallback only when the key is absent. A key that is present but null goes on to get(),
// which throws, so null counts as a wrong type and not as "use the default".
template <class Value>
Value Field(const Json& object, const char* key, Value fallback, const std::string& where) {
    if (!object.contains(key)) {
        return fallback;
    }
    try {
        return object.at(key).get<Value>();
    } catch (const nlohmann::json::exception&) {
        Fail(Format("\"{0}\" of {1} has the wrong type.", key, where));
    }
}

// An absent key and an empty string are treated alike, since the fallback is empty too: both fail
// as a missing field.
std::string Text(const Json& object, const char* key, const std::string& where) {
    auto text = Field<std::string>(object, key, "", where);
    if (text.empty()) {
        Fail(Format("{0} needs \"{1}\".", where, key));
    }
    return text;
}

LoadType ParseLoadType(const std::string& name, const std::string& where) {
    const auto found = std::ranges::find(LoadTypeNames, name);
    if (found == LoadTypeNames.end()) {
        Fail(
            Format("{0} has the load type \"{1}\", which is none of LoadFromFile, "
                   "LoadFromMemory, LoadFromMemoryAndQuickDecrypt, LoadFromMemoryAndDecrypt, "
                   "LoadFromBinary, LoadFromBinaryAndQuickDecrypt, LoadFromBinaryAndDecrypt and "
                   "LoadFromStreamAndDecrypt.",
                   where, name));
    }
    return static_cast<LoadType>(found - LoadTypeNames.begin());
}

UpdateTag ParseUpdateTag(const std::string& name, const std::string& where) {
    if (name == "Prerequisite") {
        return UpdateTag::Prerequisite;
    }
    if (name == "OnDemand") {
        return UpdateTag::OnDemand;
    }
    Fail(Format("{0} has the update tag \"{1}\", which is neither Prerequisite nor OnDemand.",
                where, name));
}

/// Refuses a name that could be written outside its folder: an absolute one, or one with a "\\" or
/// an empty, "." or ".." part.
void CheckRelativePath(const std::string& value, const char* field, const std::string& where) {
    bool isSound = !value.starts_with('/') && value.find('\\') == std::string::npos &&
                   value.find('\0') == std::string::npos;
    // Walks the parts between slashes. The bound is <= so that the empty part after a trailing
    // slash is seen: for "a/" the first part is "a", start becomes 2, which is the size, and the
    // part there is empty, so the name is refused. An empty value is one empty part and is refused
    // as well.
    for (std::size_t start = 0; isSound && start <= value.size();) {
        const std::size_t end = std::min(value.find('/', start), value.size());
        const std::string_view part = std::string_view(value).substr(start, end - start);
        isSound = !part.empty() && part != "." && part != "..";
        start = end + 1;
    }
    if (!isSound) {
        Fail(
            Format("{1} has \"{2}\" as its \"{0}\", which could lead out of the folder that it is "
                   "written to: it must be a relative path whose parts are neither empty, \".\" "
                   "nor \"..\", without \"\\\".",
                   field, where, value));
    }
}

GameDescription::Resource ReadResource(const Json& entry, const std::string& where) {
    CheckKeys(entry,
              {"name", "variant", "extension", "loadType", "container", "updateTag", "assets",
               "dependencies", "signed", "optional"},
              where);
    GameDescription::Resource resource;
    ResourceSource& source = resource.source;
    source.name = Text(entry, "name", where);
    // Later messages can name the resource itself, where those before could give only its place in
    // the list.
    const std::string named = Format("The resource \"{0}\"", source.name);
    source.variant = Field<std::string>(entry, "variant", "", named);
    // The fallback is the value that ResourceSource starts with, so the default extension is set
    // there and not here.
    source.extension = Field<std::string>(entry, "extension", source.extension, named);
    source.loadType =
        ParseLoadType(Field<std::string>(entry, "loadType", "LoadFromFile", named), named);
    source.fileSystemName = Field<std::string>(entry, "container", "", named);
    source.updateTag =
        ParseUpdateTag(Field<std::string>(entry, "updateTag", "Prerequisite", named), named);
    source.dependencies = Field<std::vector<std::string>>(entry, "dependencies", {}, named);
    // Patterns get no path check: they select among the names that CollectContent found and are
    // never turned into paths themselves.
    resource.patterns = Field<std::vector<std::string>>(entry, "assets", {}, named);
    resource.isSigned = Field<bool>(entry, "signed", false, named);
    resource.isOptional = Field<bool>(entry, "optional", false, named);
    CheckRelativePath(source.name, "name", where);
    for (const auto& [field, value] :
         {std::pair{"variant", &source.variant}, std::pair{"extension", &source.extension},
          std::pair{"container", &source.fileSystemName}}) {
        // An empty value means that the field is not used, and CheckRelativePath would refuse it.
        if (!value->empty()) {
            CheckRelativePath(*value, field, named);
        }
    }
    if (resource.patterns.empty()) {
        Fail(Format("{0} names no assets.", named));
    }
    return resource;
}

/// A content file's asset name, and the folder that it is in.
using ContentFile = std::pair<std::string_view, const ContentFolder*>;

/// Calls `match` with the place of each file that the pattern matches, in the files' order, which
/// is that of their names. Only the files whose names begin with the pattern's text up to its first
/// "*" are looked at, so that a pattern costs what its own folder holds.
template <class Match>
void ForEachMatch(const std::vector<ContentFile>& files, std::string_view pattern, Match match) {
    const std::string_view prefix = pattern.substr(0, pattern.find('*'));
    const std::string_view rest = pattern.substr(prefix.size());
    // Relies on `files` being sorted by name: the names that share a prefix then stand together,
    // starting at the first one not less than it, and the loop can stop at the first that does not
    // begin with it.
    const auto first = std::ranges::lower_bound(files, prefix, {}, &ContentFile::first);
    for (auto file = first; file != files.end() && file->first.starts_with(prefix); ++file) {
        // The prefix is known to match by now, so only the tails are compared: for "code/a.dll"
        // that is "*.dll" against "a.dll".
        if (MatchesPattern(rest, file->first.substr(prefix.size()))) {
            match(static_cast<std::size_t>(file - files.begin()));
        }
        if (rest.empty()) {
            // Only the name itself, the first of those that it begins, can match.
            break;
        }
    }
}

// Looks at every part, so "ui/.cache/a.png" is hidden by its folder. The path has to be relative
// to the content folder, or a dotted folder above it would hide all its files.
bool IsHidden(const fs::path& relative) {
    return std::ranges::any_of(relative, [](const fs::path& part) {
        return part.string().starts_with('.') && part != "." && part != "..";
    });
}

}  // namespace

// Splits at the first "=", so a path may hold more of them if a prefix, even an empty one, comes
// before: "dlc=a=b" is the prefix "dlc" and the path "a=b", and "=a=b" is the path "a=b" alone.
// Slashes at the prefix's end are dropped because CollectContent and PathOf count on exactly one
// between prefix and name.
ContentFolder ContentFolder::Parse(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return {.prefix = "", .path = text};
    }
    std::string prefix = text.substr(0, equals);
    while (prefix.ends_with('/')) {
        prefix.pop_back();
    }
    return {.prefix = prefix, .path = text.substr(equals + 1)};
}

// Checks what can be checked without the content, so that a faulty manifest fails before a key is
// made or a content file is read. Optional fields get their defaults here.
GameDescription GameDescription::Read(const fs::path& file) {
    Json json;
    {
        // The bytes live only in this block, so the file's text is freed as soon as the parsed
        // value exists.
        const auto bytes = Platform::ReadFile(file.string());
        if (!bytes) {
            throw std::runtime_error(Format("There is no resource manifest {0}.", file.string()));
        }
        try {
            json = Platform::ParseJson(AsText(*bytes));
        } catch (const std::exception& error) {
            Fail(Format("{0} is no JSON: {1}", file.string(), error.what()));
        }
    }
    const std::string where = file.string();
    CheckKeys(json,
              {"identifier", "appVersion", "platforms", "package", "appendHash", "compressManifest",
               "resources"},
              where);
    const fs::path folder = file.parent_path();
    GameDescription game;
    game.identifier = Text(json, "identifier", where);
    // The key store keeps its folder by this name, and the device's tables know these alone.
    if (!VARO::BundleID::BundleOf(game.identifier)) {
        Fail(Format("{0}: {1}", where, VARO::BundleID::UnknownBundleMessage(game.identifier)));
    }
    game.appVersion = Field<std::string>(json, "appVersion", "1.0.0", where);
    game.platforms = Field<std::vector<std::string>>(json, "platforms", {"Android"}, where);
    for (const std::string& platform : game.platforms) {
        if (std::ranges::find(Platforms, platform) == Platforms.end()) {
            Fail(
                Format("{0} names the platform \"{1}\", which is none of Android, IOS, "
                       "Windows64 and WebGL.",
                       where, platform));
        }
    }
    // Reached by an explicit empty list, as an absent one defaults to Android. The default of the
    // package's platform below calls front(), which needs at least one entry.
    if (game.platforms.empty()) {
        Fail(Format("{0} names no platform.", where));
    }
    // An absent "package" becomes an empty object, which then fails for its missing "launchScene"
    // with the usual message.
    const Json package = json.value("package", Json::object());
    const std::string packageWhere = Format("\"package\" of {0}", where);
    CheckKeys(package, {"platform", "launchScene", "publishSettings"}, packageWhere);
    game.packagePlatform =
        Field<std::string>(package, "platform", game.platforms.front(), packageWhere);
    game.launchScene = folder / Text(package, "launchScene", packageWhere);
    // An absent key leaves the optional empty, while one that is present must hold some text.
    if (package.contains("publishSettings")) {
        game.publishSettings = folder / Text(package, "publishSettings", packageWhere);
    }
    game.appendHash = Field<bool>(json, "appendHash", true, where);
    game.compressManifest = Field<bool>(json, "compressManifest", true, where);
    // On a missing key, operator[] adds a null, so a missing list and one of the wrong type fail
    // at the same check.
    Json& resources = json["resources"];
    if (!resources.is_array() || resources.empty()) {
        Fail(Format("{0} lists no resources.", where));
    }
    game.resources.reserve(resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i) {
        game.resources.push_back(
            ReadResource(resources[i], Format("Resource {0} of {1}", i + 1, where)));
        // A big game's description takes less memory than its text, which is not needed again.
        resources[i] = nullptr;
    }
    return game;
}

// The reverse of the naming in CollectContent. With the prefix "dlc" and the path "build/dlc", the
// asset "dlc/ui/a.png" loses its first 4 characters, the prefix and its slash, and becomes
// "build/dlc/ui/a.png". The name must come from this folder, since the prefix is cut by length and
// not compared.
fs::path ContentFolder::PathOf(std::string_view assetName) const {
    // A single file is the asset named by the prefix, and a folder's are below it.
    if (assetName == prefix) {
        return path;
    }
    return path / assetName.substr(prefix.empty() ? 0 : prefix.size() + 1);
}

ContentFiles CollectContent(const std::vector<ContentFolder>& folders) {
    ContentFiles content;
    for (const ContentFolder& folder : folders) {
        const std::string under = folder.prefix.empty() ? "" : folder.prefix + "/";
        if (fs::is_regular_file(folder.path)) {
            if (folder.prefix.empty()) {
                Fail(Format("The file {0} needs an asset name, as in <name>={0}.",
                            folder.path.string()));
            }
            // Assignment through operator[] is what lets a later folder win: the name stays and
            // its pointer is replaced.
            content[folder.prefix] = &folder;
            continue;
        }
        if (!fs::is_directory(folder.path)) {
            throw std::runtime_error(
                Format("There is no content folder or file {0}.", folder.path.string()));
        }
        // The iterator does not enter folders that are symbolic links, so what lies behind such a
        // link is not collected.
        for (const auto& entry : fs::recursive_directory_iterator(folder.path)) {
            const fs::path relative = entry.path().lexically_relative(folder.path);
            if (entry.is_regular_file() && !IsHidden(relative)) {
                // generic_string() separates with "/" on every platform, as the patterns expect.
                content[under + relative.generic_string()] = &folder;
            }
        }
    }
    return content;
}

// Works through the pattern from the front, taking one literal character or one wildcard per call,
// and matches when both texts run out together.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) {
        return name.empty();
    }
    if (pattern.starts_with("**")) {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (MatchesPattern(pattern.substr(2), name.substr(skip))) {
                return true;
            }
        }
        return false;
    }
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (MatchesPattern(pattern.substr(1), name.substr(skip))) {
                return true;
            }
            if (skip < name.size() && name[skip] == '/') {
                return false;
            }
        }
        return false;
    }
    // The emptiness test must come first, because front() needs a character.
    return !name.empty() && pattern.front() == name.front() &&
           MatchesPattern(pattern.substr(1), name.substr(1));
}

ContentSource DescribeRelease(const GameDescription& game, const ContentFiles& content,
                              const std::function<Bytes(ByteView)>& sign) {
    ContentSource release{.nativeVersion = game.appVersion,
                          .appendHash = game.appendHash,
                          .compressManifest = game.compressManifest};
    release.resources.reserve(game.resources.size());
    // A copy of the map in its own order, which gives ForEachMatch the sorted range that it needs
    // and lets a file be known by its index. The names are views into the map's keys.
    const std::vector<ContentFile> files(content.begin(), content.end());
    // The resource that each file belongs to, by the file's place in `files`.
    std::vector<const GameDescription::Resource*> owners(files.size(), nullptr);
    for (const GameDescription::Resource& resource : game.resources) {
        ResourceSource source = resource.source;
        // Includes the variant, so that a message tells two variants of one name apart.
        const std::string named =
            source.variant.empty() ? source.name : source.name + "." + source.variant;
        for (const std::string& pattern : resource.patterns) {
            const bool isExact = pattern.find('*') == std::string::npos;
            bool found = false;
            ForEachMatch(files, pattern, [&](std::size_t file) {
                found = true;
                const auto& [name, folder] = files[file];
                // A reference into `owners`, so that setting it below claims the file for the
                // resources that follow too.
                const GameDescription::Resource*& owner = owners[file];
                if (owner == &resource) {
                    // Named by another of its patterns as well.
                    return;
                }
                if (owner) {
                    Fail(
                        Format("The content file \"{0}\" belongs to two resources: \"{1}\" and "
                               "\"{2}\".",
                               name, owner->source.name, source.name));
                }
                owner = &resource;
                const std::string path = folder->PathOf(name).string();
                auto bytes = Platform::ReadFile(path);
                if (!bytes) {
                    throw std::runtime_error(Format("Cannot read {0}.", path));
                }
                // The signer's result takes the place of the file's bytes. With
                // CodeSigningKey::Sign, a code file of 1000 bytes ships as 1064, since the
                // signature follows the code.
                source.assets[Res::GetAssetPath(name)] =
                    resource.isSigned ? sign(*bytes) : std::move(*bytes);
            });
            // A pattern with a "*" may match nothing as long as another one brings files, but a
            // name written out in full must exist. An optional resource may lack some of its named
            // files and still ships with the others.
            if (isExact && !found && !resource.isOptional) {
                Fail(Format("The resource \"{0}\" names \"{1}\", which the content lacks.", named,
                            pattern));
            }
        }
        // No assets means that no file was claimed either, so skipping an optional resource leaves
        // nothing behind in `owners`.
        if (source.assets.empty()) {
            if (!resource.isOptional) {
                Fail(Format("The resource \"{0}\" has no files in the content.", named));
            }
            continue;
        }
        release.resources.push_back(std::move(source));
    }
    // Can run only after all resources have made their claims. It stops a release from silently
    // going out without a file that someone added to the content but not to the manifest.
    for (std::size_t file = 0; file < files.size(); ++file) {
        if (!owners[file]) {
            Fail(Format("The content file \"{0}\" ({1}) belongs to no resource of the manifest.",
                        files[file].first, files[file].second->PathOf(files[file].first).string()));
        }
    }
    return release;
}

}  // namespace QL::Sample
