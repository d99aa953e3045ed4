// ql-packer: turns a game's content into its package, and publishes its updates into a CDN folder.
// A game is its content folders, the resource manifest that describes them, its code modules, its
// key store and the version that its CDN serves. `ql-packer --help` shows the command line.

#include <algorithm>
#include <iostream>
#include <utility>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "platform/runtime/base64.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "resource/manifest/manifest_file.h"
#include "sample/content_builder.h"
#include "sample/packer/game_content.h"
#include "sample/packer/key_store.h"
#include "sample/packer/publishing.h"

namespace QL::Sample {
namespace {

namespace fs = std::filesystem;
using Platform::Format;

// What the command line sets, shared by both commands. An empty string means that the option was
// not given, and the manifest or the key store's default decides instead. `output` and `platform`
// belong to "package"; `cdn`, `isLocal` and `isNewKey` belong to "publish".
struct Options {
    fs::path manifest;
    std::vector<std::string> content;
    std::string keys;
    std::string appVersion;
    std::string platform;
    fs::path output;
    fs::path cdn;
    bool isLocal = false;
    bool isNewKey = false;
};

Bytes Read(const fs::path& file) {
    auto bytes = Platform::ReadFile(file.string());
    return bytes ? std::move(*bytes)
                 : throw std::runtime_error(Format("Cannot read {0}.", file.string()));
}

// What both commands start from. The release owns the bytes of the content files, and
// `description.resources` is empty once Load has returned.
struct Game {
    GameDescription description;
    KeyStore keys;
    CodeSigningKey key;
    ContentSource release;
};

// The order matters: the manifest gives the identifier that names the key store's folder, and the
// key must exist before DescribeRelease, which signs code files as it reads them. On a game's
// first run this makes the key, whichever command is run.
Game Load(const Options& options) {
    GameDescription description = GameDescription::Read(options.manifest);
    // Has to come before DescribeRelease, which copies the version into the release.
    if (!options.appVersion.empty()) {
        description.appVersion = options.appVersion;
    }
    KeyStore keys(options.keys.empty() ? KeyStore::DefaultRoot() : fs::path(options.keys),
                  description.identifier);
    CodeSigningKey key = keys.SigningKey();
    // Must live until DescribeRelease returns, because the map from CollectContent points into it.
    // The finished release no longer needs it.
    std::vector<ContentFolder> folders;
    folders.reserve(options.content.size());
    for (const std::string& folder : options.content) {
        folders.push_back(ContentFolder::Parse(folder));
    }
    // The signer holds `key` by reference, which is fine as it is used only during this call,
    // before the key is moved into the result.
    ContentSource release = DescribeRelease(description, CollectContent(folders),
                                            [&key](ByteView code) { return key.Sign(code); });
    // The release describes the resources from here on.
    std::vector<GameDescription::Resource>().swap(description.resources);
    return {std::move(description), std::move(keys), std::move(key), std::move(release)};
}

// Builds the whole package in memory, under names relative to its root: the content below
// "assets/", and "player.json" and the launch scene at the top. Nothing is written here, so
// RunPackage can compare the result with the folder first.
Files Package(const Game& game, const std::string& platform) {
    ContentSource release = game.release;
    // What a device holds before its first update.
    release.resourceVersion = 1;
    Files package;
    for (auto& [name, contents] : Content(std::move(release)).PackageFiles()) {
        package["assets/" + name] = std::move(contents);
    }
    const GameDescription& description = game.description;
    // The launch scene is named by its file name alone, since it is stored under that name at the
    // root, wherever the manifest found it.
    Platform::Json player = {{"platform", platform},
                             {"identifier", description.identifier},
                             {"version", description.appVersion},
                             {"launchScene", description.launchScene.filename().string()}};
    if (!description.publishSettings) {
        throw std::invalid_argument(
            "A package needs the publishing settings: name their file as \"publishSettings\" of "
            "the manifest's \"package\".");
    }
    // Parsed and not copied as text, so that settings which are no JSON fail the packing, and the
    // rest become an object inside player.json.
    player["publishSettings"] = Platform::ParseJson(AsText(Read(*description.publishSettings)));
    player["codeSigningKey"] = Platform::ToBase64(game.key.PublicKey());
    // Kept in a variable because the two iterators taken from it below must belong to the same
    // string.
    const std::string text = player.dump(2) + "\n";
    package["player.json"] = Bytes(AsBytes(text).begin(), AsBytes(text).end());
    package[description.launchScene.filename().string()] = Read(description.launchScene);
    return package;
}

// Names the files as Package does, relative and with "/", so that the two maps can be compared.
// Nothing is left out: a stray file in the folder makes it differ, and the package is written
// anew.
Files ReadFolder(const fs::path& folder) {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().lexically_relative(folder).generic_string()] = Read(entry.path());
        }
    }
    return files;
}

/// Whether the packages hold the same. A manifest's bytes and a container's differ each time they
/// are written, even for the same contents; the manifest describes every resource in a container by
/// its length and its hash codes, so equal manifests mean equal containers.
bool IsSamePackage(Files held, Files packed) {
    const std::string manifest = "assets/" + std::string(Resource::ResManifestFileName);
    // Gives an empty handle when there is no such file, which is tested below before mapped() is
    // called.
    const auto heldManifest = held.extract(manifest);
    const auto packedManifest = packed.extract(manifest);
    for (Files* files : {&held, &packed}) {
        for (auto& [name, contents] : *files) {
            if (name.ends_with("." + std::string(Resource::FileSystemExt))) {
                // The name stays in the map, so a container that is missing or extra still makes
                // the packages differ.
                contents.clear();
            }
        }
    }
    if (held != packed || !heldManifest || !packedManifest) {
        return false;
    }
    try {
        return Resource::ReadManifest(heldManifest.mapped(), "local").GetContents() ==
               Resource::ReadManifest(packedManifest.mapped(), "local").GetContents();
    } catch (const std::exception&) {
        // A manifest that cannot be read counts as a difference, so a damaged package is replaced
        // and does not stop the run.
        return false;
    }
}

/// Writes the package as a whole, and keeps the one that it replaces beside it as
/// "<output>.previous", so that an update can be tried against the release before.
int RunPackage(const Options& options) {
    const Game game = Load(options);
    const std::string platform =
        options.platform.empty() ? game.description.packagePlatform : options.platform;
    const Files package = Package(game, platform);
    // The folder by its own name, however it was spelt: "dir/" and "dir/." are "dir".
    fs::path output = fs::absolute(options.output).lexically_normal();
    // Normalizing "dir/" leaves an empty file name behind the slash, and the parent is then "dir".
    // A root such as "/" is its own parent, so it still has no name and is refused below: the
    // ".new" and ".previous" folders could not be put beside it.
    if (!output.has_filename()) {
        output = output.parent_path();
    }
    if (!output.has_filename()) {
        throw std::invalid_argument(
            Format("{0} cannot hold a package: name a folder of its own.", output.string()));
    }
    // Returns before anything is moved. Without this, a second run with the same content would
    // push the current package into ".previous" and lose the older release kept there.
    if (fs::is_directory(output) && IsSamePackage(ReadFolder(output), package)) {
        std::cout << Format("The package in {0} is up to date.\n", output.string());
        return 0;
    }
    // For the output "build/game" these are "build/game.new" and "build/game.previous". They share
    // its parent folder, so the package can be put in place by renaming it.
    const fs::path fresh = output.string() + ".new";
    const fs::path previous = output.string() + ".previous";
    // A run that was interrupted may have left files here, which would otherwise end up in the new
    // package.
    fs::remove_all(fresh);
    WriteFiles(package, fresh);
    // The old package is touched only after the new one is fully written, so a failed write leaves
    // it as it was. If the run stops between the two renames, the old package is in ".previous"
    // and the new one in ".new".
    if (fs::exists(output)) {
        fs::remove_all(previous);
        fs::rename(output, previous);
    }
    fs::rename(fresh, output);
    std::cout << Format(
        "Packed the package of {0} {1} for {2} into {3}. It trusts code signed with the key {4}.\n",
        game.description.identifier, game.description.appVersion, platform, output.string(),
        Fingerprint(game.key.PublicKey()));
    return 0;
}

// The release is moved into Publish, as a content can be large; the messages afterwards use just
// the description and the key.
int RunPublish(const Options& options) {
    Game game = Load(options);
    // By default the key store is passed and the key is checked. With --new-key the store is
    // passed and the check is off. With --local there is no store and no check, whether or not
    // --new-key is given.
    const Publication publication =
        Publish(std::move(game.release), options.cdn, game.description.platforms,
                {.keys = options.isLocal ? nullptr : &game.keys,
                 .publicKey = game.key.PublicKey(),
                 .isKeyChecked = !options.isLocal && !options.isNewKey});
    std::string folders;
    for (const std::string& platform : game.description.platforms) {
        folders += (folders.empty() ? "" : ", ") + (options.cdn / platform).string();
    }
    std::cout << (publication.isNew
                      ? Format("Published version {0} into {1}, signed with the key {2}.",
                               publication.version, folders, Fingerprint(game.key.PublicKey()))
                      : Format("{0} serves this content already, as version {1}.", folders,
                               publication.version));
    // Decided by the list and not by isNew, so files written without a new version are shown as
    // well.
    if (publication.written.empty()) {
        std::cout << " No file was written.\n";
    } else {
        std::cout << Format(" Files written ({0}):\n", publication.written.size());
        for (const std::string& file : publication.written) {
            std::cout << "  " << file << "\n";
        }
    }
    return 0;
}

// The options are bound by reference and filled in while parsing. Both commands bind the same
// fields, which cannot clash because one command is required and no more are accepted.
void AddCommon(CLI::App& command, Options& options) {
    command
        .add_option("--manifest", options.manifest,
                    "the game's resource manifest, a JSON file: which content files make each "
                    "resource, and how it travels")
        ->required();
    command
        .add_option("--content", options.content,
                    "a content folder, or a file, as [<name>=]<path>: a folder's files are named "
                    "by their paths inside it, under <name>/ if given; a file is the asset "
                    "<name>. Repeat it: a later one's file replaces an earlier one's of the same "
                    "name")
        ->required();
    command.add_option("--keys", options.keys,
                       "the key store: the code-signing key and the last published version are "
                       "kept in <keys>/<identifier>/, and made there on the first run. By default "
                       "$QL_KEY_STORE, or else ${XDG_CONFIG_HOME:-~/.config}/ql/keys");
    command.add_option("--app-version", options.appVersion,
                       "the application version that the content belongs to, in place of the "
                       "manifest's \"appVersion\"");
}

}  // namespace
}  // namespace QL::Sample

int main(int argc, char** argv) {
    using namespace QL::Sample;
    Options options;
    CLI::App app(
        "Packs a game's content into its package, and publishes its updates into a CDN "
        "folder.",
        "ql-packer");
    // Exactly one command must be given, which is why the choice at the end can take "not package"
    // to mean "publish".
    app.require_subcommand(1);
    CLI::App* package = app.add_subcommand(
        "package",
        "pack the package that an application build ships: player.json, the launch "
        "scene and assets/ with every prerequisite resource, at version 1. A package "
        "that it replaces is kept as <output>.previous");
    AddCommon(*package, options);
    package->add_option("--output", options.output, "the package's folder")->required();
    package
        ->add_option("--platform", options.platform,
                     "the platform that the package acts as, in place of the manifest's")
        ->check(CLI::IsMember(Platforms));
    CLI::App* publish = app.add_subcommand(
        "publish",
        "publish the content as the next update: into <cdn>/<platform>/ for each "
        "platform that the manifest names, keeping the files there, resources first "
        "and each manifest last. The version is one more than the highest that the CDN "
        "folder or the key store names; content that the CDN serves already is not "
        "published again");
    AddCommon(*publish, options);
    publish->add_option("--cdn", options.cdn, "the CDN folder, which keeps every release")
        ->required();
    publish->add_flag("--local", options.isLocal,
                      "the CDN folder only tries updates out on this machine: its version counts "
                      "on from the folder alone, and the key store's record of the published "
                      "version is neither read nor changed. The key is not checked");
    publish->add_flag("--new-key", options.isNewKey,
                      "publish although the code that the CDN folder serves is signed with "
                      "another key: only packages packed with this key store will run it");
    // A mistyped command is named as such, not as an argument that nothing expects.
    const std::vector<const CLI::App*> commands = std::as_const(app).get_subcommands(nullptr);
    // An argument that starts with "-" is left to the parser, so that "--help" still works without
    // a command.
    if (argc > 1 && argv[1][0] != '-' &&
        std::ranges::none_of(
            commands, [&](const CLI::App* command) { return command->check_name(argv[1]); })) {
        std::string names;
        for (const CLI::App* command : commands) {
            names += (names.empty() ? "" : " and ") + command->get_name();
        }
        return app.exit(CLI::ExtrasError(
            Format("\"{0}\" is no command of ql-packer; its commands are {1}.", argv[1], names),
            CLI::ExitCodes::ExtrasError));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A request for help arrives here as well: exit() prints the help and gives 0 for it, and
        // prints the message and gives another code for a real mistake.
        return app.exit(error);
    }
    try {
        // Set before either command runs, since the helper is shared by the whole process and not
        // passed along with the content.
        QL::Utility::Compression::SetCompressionHelper(
            std::make_shared<QL::DefaultCompressionHelper>());
        return package->parsed() ? RunPackage(options) : RunPublish(options);
    } catch (const std::exception& error) {
        // The one place where failures from either command end: the message goes to the error
        // stream and the status is 1, so a script can tell that nothing was reported as done.
        std::cerr << "ql-packer: " << error.what() << "\n";
        return 1;
    }
}
