#include <filesystem>
#include <future>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "platform/runtime/base64.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "resource/manifest/manifest_file.h"
#include "resource/res.h"
#include "sample/content_builder.h"
#include "sample/packer_run.h"
#include "support/checks.h"
#include "support/temp_directory.h"
#include "varo/bundle_id.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* Identifier = "com.qv.mirefen.google";

/// The files below a folder, by their paths inside it.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.insert(entry.path().lexically_relative(folder).string());
        }
    }
    return names;
}

/// The packer, run on a copy of the sample's sources, with a key store and a CDN folder of its own.
class Packer : public ::testing::Test {
protected:
    Packer() {
        Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
        CopySampleSources(directory / "sources");
    }

    /// The version that the CDN serves after a publication.
    [[nodiscard]] int Publish(const SampleSources& sources) const {
        const PackerRun run = sources.Publish(directory / "cdn");
        EXPECT_EQ(run.status, 0) << run.err;
        const auto manifest = directory.Read("cdn/Android/ResManifest.dat");
        return manifest ? Resource::ReadManifest(*manifest, "update").ResourceVersion() : 0;
    }

    [[nodiscard]] int Publish() const { return Publish(sample); }

    TempDirectory directory;
    SampleSources sample{.sources = directory / "sources", .keys = directory / "keys"};
};

TEST_F(Packer, CountsOnFromTheCdnOrTheKeyStoreOnlyWhenTheContentChangesAndKeepsOldFiles) {
    EXPECT_EQ(Publish(), 2);
    EXPECT_EQ(
        fs::status(directory / "keys/com.qv.mirefen.google/code-signing-key.pem").permissions(),
        fs::perms::owner_read | fs::perms::owner_write);
    const std::set<std::string> first = Names(directory / "cdn");
    const auto manifest = directory.Read("cdn/Android/ResManifest.dat");

    EXPECT_EQ(Publish(), 2);
    EXPECT_EQ(directory.Read("cdn/Android/ResManifest.dat"), manifest);

    directory.Write("sources/update/Text/News.txt", AsBytes("新闻：又一版。"));
    EXPECT_EQ(Publish(), 3);
    const std::set<std::string> second = Names(directory / "cdn");
    EXPECT_TRUE(std::ranges::includes(second, first));
    // The news in a file of its own name; the manifest keeps its name.
    EXPECT_EQ(second.size(), first.size() + 1);

    // Another machine, without the key store's record: the CDN folder says where it was.
    fs::remove(directory / "keys/com.qv.mirefen.google/published-version");
    directory.Write("sources/update/Text/News.txt", AsBytes("新闻：第三版。"));
    EXPECT_EQ(Publish(), 4);

    // A CDN folder that starts empty, as a new upload's: the key store says where it was.
    fs::remove_all(directory / "cdn");
    EXPECT_EQ(Publish(), 5);
    // Another application version is other content, even with the same files.
    EXPECT_EQ(Publish({.sources = sample.sources,
                       .keys = sample.keys,
                       .options = {"--app-version", "1.1.0"}}),
              6);
}

TEST_F(Packer, PublishesLocallyWithTheStoresKeyInPlaceAndLeavesItsRecordAlone) {
    ASSERT_EQ(Publish(), 2);
    directory.Write("sources/update/Text/News.txt", AsBytes("新闻：又一版。"));
    ASSERT_EQ(Publish(), 3);
    const fs::path store = directory / "keys";
    const std::set<std::string> held = Names(store);
    const auto key = directory.Read("keys/com.qv.mirefen.google/code-signing-key.pem");

    SampleSources local = sample;
    local.options = {"--local"};
    const PackerRun run = local.Publish(directory / "local");
    ASSERT_EQ(run.status, 0) << run.err;
    // Counted from the empty folder alone, not from the store's record.
    EXPECT_EQ(
        Resource::ReadManifest(directory.Read("local/Android/ResManifest.dat").value(), "update")
            .ResourceVersion(),
        2);
    EXPECT_EQ(AsText(directory.Read("keys/com.qv.mirefen.google/published-version").value()),
              "3\n");
    EXPECT_EQ(Names(store), held);
    EXPECT_EQ(directory.Read("keys/com.qv.mirefen.google/code-signing-key.pem"), key);
    // The same resources, the signed code among them, by the names that their bytes hash to.
    std::set<std::string> resources = Names(directory / "local/Android");
    resources.erase("ResManifest.dat");
    EXPECT_TRUE(std::ranges::includes(Names(directory / "cdn/Android"), resources));
}

TEST_F(Packer, PacksANewFileThatAResourceNamesAndRefusesOneThatNoneDoes) {
    ASSERT_EQ(Publish(), 2);
    directory.Write("sources/update/Effects/Extra.mat", AsBytes("{}"));
    EXPECT_EQ(Publish(), 3);
    const auto manifest =
        Resource::ReadManifest(directory.Read("cdn/Android/ResManifest.dat").value(), "update");
    EXPECT_TRUE(std::ranges::any_of(manifest.GetAssets(),
                                    [](const auto& asset) { return asset.Name == "Extra.mat"; }));

    directory.Write("sources/update/Text/Extra.txt", AsBytes("no resource names it"));
    const PackerRun refused = sample.Publish(directory / "cdn");
    EXPECT_EQ(refused.status, 1);
    EXPECT_THAT(refused.err, HasSubstr("\"Text/Extra.txt\""));
    EXPECT_THAT(refused.err, HasSubstr("belongs to no resource"));
    EXPECT_EQ(
        Resource::ReadManifest(directory.Read("cdn/Android/ResManifest.dat").value(), "update")
            .ResourceVersion(),
        3);
}

TEST_F(Packer, KeepsThePackageThatItReplacesAndSignsWithTheStoresKey) {
    const fs::path package = directory / "package";
    ASSERT_EQ(sample.Package(package).status, 0);
    const auto player = Platform::ParseJson(AsText(directory.Read("package/player.json").value()));
    EXPECT_EQ(player.at("identifier"), Identifier);
    EXPECT_EQ(
        Resource::ReadManifest(directory.Read("package/assets/ResManifest.dat").value(), "local")
            .ResourceVersion(),
        1);
    const std::string key = player.at("codeSigningKey");

    ASSERT_EQ(sample.Package(package).status, 0);
    EXPECT_FALSE(fs::exists(directory / "package.previous"));

    directory.Write("sources/content/Text/Credits.txt", AsBytes("Other credits."));
    ASSERT_EQ(sample.Package(package).status, 0);
    EXPECT_TRUE(fs::exists(directory / "package.previous/player.json"));
    EXPECT_NE(directory.Read("package/assets/ResManifest.dat"),
              directory.Read("package.previous/assets/ResManifest.dat"));

    // The same key from the same store; another store has another.
    const auto again = Platform::ParseJson(AsText(directory.Read("package/player.json").value()));
    EXPECT_EQ(again.at("codeSigningKey"), key);
    SampleSources other = sample;
    other.keys = directory / "other-keys";
    ASSERT_EQ(other.Package(package).status, 0);
    const auto otherPlayer =
        Platform::ParseJson(AsText(directory.Read("package/player.json").value()));
    EXPECT_NE(otherPlayer.at("codeSigningKey"), key);
}

TEST_F(Packer, FailsOnAKeyFileThatHoldsNoKeyAndLeavesItAsItIs) {
    const std::string name = "keys/com.qv.mirefen.google/code-signing-key.pem";
    const fs::path key = directory / name;
    for (const std::string held : {"", "-----BEGIN PRIVATE KEY-----\nAAAA\n", "/"}) {
        fs::remove_all(key);
        if (held == "/") {
            fs::create_directories(key);
        } else {
            directory.Write(name, AsBytes(held));
        }
        const PackerRun run = sample.Package(directory / "package");
        EXPECT_EQ(run.status, 1) << held;
        EXPECT_THAT(run.err, HasSubstr("Cannot read the code-signing key " + key.string()));
        EXPECT_THAT(run.err, HasSubstr("It is left as it is"));
        if (held != "/") {
            EXPECT_EQ(AsText(directory.Read(name).value()), held);
        }
        EXPECT_FALSE(fs::exists(directory / "package")) << held;
    }
}

/// A game of one text that packs a package of its own.
void WriteSmallGame(const TempDirectory& game) {
    game.Write("content/Text/A.txt", AsBytes("A"));
    game.Write("Launch.scene", AsBytes("{}"));
    game.Write("settings.json", AsBytes("{}"));
    game.Write("resources.json",
               AsBytes(R"({"identifier": "com.qv.mirefen.h5", "package": {"launchScene": )"
                       R"("Launch.scene", "publishSettings": "settings.json"}, "resources": )"
                       R"([{"name": "text/a", "assets": ["Text/*"]}]})"));
}

PackerRun PackSmallGame(const TempDirectory& game, const std::string& output) {
    return RunPacker({"package", "--manifest", game / "resources.json", "--keys", game / "keys",
                      "--content", game / "content", "--output", output});
}

std::string CodeSigningKeyOf(const fs::path& package) {
    const auto player = Platform::ReadFile((package / "player.json").string());
    return player ? Platform::ParseJson(AsText(*player)).at("codeSigningKey") : "";
}

TEST(PackerOutput, ReplacesAPackageNamedWithATrailingSlashAsAWhole) {
    const TempDirectory game;
    WriteSmallGame(game);
    const std::string output = game / "package";
    for (const std::string& spelt : {output + "/", output + "/."}) {
        ASSERT_EQ(PackSmallGame(game, spelt).status, 0) << spelt;
        game.Write("content/Text/A.txt", AsBytes("A, changed for " + spelt));
        const PackerRun run = PackSmallGame(game, spelt);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(output + "/player.json")) << spelt;
        EXPECT_TRUE(fs::exists(output + ".previous/player.json")) << spelt;
        EXPECT_NE(Names(output), Names(output + ".previous")) << spelt;
        for (const char* stray : {"/.new", "/.previous", ".new", "/..new"}) {
            EXPECT_FALSE(fs::exists(output + stray)) << spelt << stray;
        }
    }
    EXPECT_EQ(PackSmallGame(game, "/").status, 1);
}

TEST(PackerKeys, FirstRunsAtOnceAgreeOnTheOneKeyThatTheStoreKeeps) {
    const TempDirectory game;
    WriteSmallGame(game);
    std::vector<std::future<PackerRun>> runs;
    runs.reserve(8);
    for (int i = 0; i < 8; ++i) {
        runs.push_back(std::async(std::launch::async, [&game, i] {
            return PackSmallGame(game, game / ("package" + std::to_string(i)));
        }));
    }
    std::set<std::string> keys;
    for (int i = 0; i < 8; ++i) {
        const PackerRun run = runs[i].get();
        EXPECT_EQ(run.status, 0) << run.err;
        keys.insert(CodeSigningKeyOf(game / ("package" + std::to_string(i))));
    }
    ASSERT_EQ(PackSmallGame(game, game / "later").status, 0);
    EXPECT_EQ(keys, std::set{CodeSigningKeyOf(game / "later")});
    // No temporary file is left beside it.
    EXPECT_EQ(Names(game / "keys"),
              std::set<std::string>{"com.qv.mirefen.h5/code-signing-key.pem"});
}

/// A game of two texts, with the resources given, published into "cdn".
PackerRun PublishGame(const TempDirectory& game, std::string_view fields) {
    game.Write("content/Text/A.txt", AsBytes("A"));
    game.Write("content/Text/Other.txt", AsBytes("B"));
    game.Write("Launch.scene", AsBytes("{}"));
    game.Write("resources.json", AsBytes(std::string(R"({"identifier": "com.qv.mirefen.h5", )"
                                                     R"("package": {"launchScene": )"
                                                     R"("Launch.scene"}, )") +
                                         std::string(fields) + "}"));
    return RunPacker({"publish", "--manifest", game / "resources.json", "--keys", game / "keys",
                      "--content", game / "content", "--cdn", game / "cdn"});
}

TEST(PackerManifest, PublishesAnyGamesContentIntoEachPlatformThatItNames) {
    const TempDirectory game;
    const PackerRun run =
        PublishGame(game, R"("platforms": ["IOS", "WebGL"], "resources": [{"name": "text/a", )"
                          R"("assets": ["Text/*.txt", "Text/A.txt"]}])");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(game / "cdn/IOS/ResManifest.dat"));
    EXPECT_EQ(Names(game / "cdn/IOS"), Names(game / "cdn/WebGL"));
    EXPECT_FALSE(fs::exists(game / "cdn/Android"));
}

TEST(PackerManifest, GivesEachResourceTheFilesThatItsPatternsMatch) {
    const TempDirectory game;
    // Names that begin others' names, and folders within folders, as patterns meet them.
    for (const char* name : {"A/b.txt", "A/b.txt.bak", "A/b2.txt", "A/c.png", "A/in/d.txt",
                             "A/in/deep/e.txt", "A1/f.txt", "B/g.txt", "B/in/h.txt", "Top.txt"}) {
        game.Write(std::string("content/") + name, AsBytes(name));
    }
    const PackerRun run = PublishGame(
        game, R"("resources": [{"name": "exact", "assets": ["A/b.txt", "A/b2.txt"]}, )"
              R"({"name": "star", "assets": ["A/*.bak", "A/*.png"]}, )"
              R"({"name": "deep", "assets": ["A/in/**"]}, {"name": "a1", "assets": ["A1/*"]}, )"
              R"({"name": "anywhere", "assets": ["**/h.txt", "B/*", "*.txt"]}, )"
              R"({"name": "text", "assets": ["Text/**"]}])");
    ASSERT_EQ(run.status, 0) << run.err;

    Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
    const auto bytes = game.Read("cdn/Android/ResManifest.dat");
    ASSERT_TRUE(bytes);
    const Resource::ResourceManifest manifest = Resource::ReadManifest(*bytes, "update");
    // By the names that the content gives them.
    const std::size_t root = Res::GetAssetPath("").size();
    std::map<std::string, std::set<std::string>> owned;
    for (const auto& asset : manifest.GetAssets()) {
        owned[manifest.GetResources().at(asset.ResourceIndex).Name].insert(
            manifest.GetAssetDirectories().at(asset.DirectoryIndex).substr(root) + asset.Name);
    }
    using Names = std::set<std::string>;
    EXPECT_EQ(owned, (std::map<std::string, Names>{
                         {"exact", Names{"A/b.txt", "A/b2.txt"}},
                         {"star", Names{"A/b.txt.bak", "A/c.png"}},
                         {"deep", Names{"A/in/d.txt", "A/in/deep/e.txt"}},
                         {"a1", Names{"A1/f.txt"}},
                         {"anywhere", Names{"B/in/h.txt", "B/g.txt", "Top.txt"}},
                         {"text", Names{"Text/A.txt", "Text/Other.txt"}},
                     }));
}

TEST(PackerManifest, RefusesToChangeAPublishedFileThatHasNoHashInItsName) {
    const TempDirectory game;
    const std::string text = R"({"name": "text/a", "assets": ["Text/*"]})";
    game.Write("content/Text/C.txt", AsBytes("C"));
    ASSERT_EQ(PublishGame(game, R"("appendHash": false, "resources": [)" + text + "]").status, 0);
    const auto published = game.Read("cdn/Android/text/a.res");
    const auto manifest = game.Read("cdn/Android/ResManifest.dat");
    ASSERT_TRUE(published);

    // The next release changes the text, and adds a resource whose file would go first.
    game.Write("content/Text/C.txt", AsBytes("C, changed"));
    game.Write("content/Extra/N.txt", AsBytes("N"));
    const PackerRun run = PublishGame(game, R"("appendHash": false, "resources": [)"
                                            R"({"name": "a/extra", "assets": ["Extra/*"]}, )" +
                                                text + "]");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("text/a.res holds other bytes than this release's"));
    EXPECT_THAT(run.err, HasSubstr("\"appendHash\" on"));
    EXPECT_EQ(game.Read("cdn/Android/text/a.res"), published);
    EXPECT_FALSE(fs::exists(game / "cdn/Android/a/extra.res"));
    EXPECT_EQ(game.Read("cdn/Android/ResManifest.dat"), manifest);
}

TEST(PackerManifest, RefusesWhatItCannotPackWithAMessageThatSaysWhy) {
    const struct {
        const char* resources;
        const char* message;
    } cases[] = {
        {R"([{"name": "text/a", "assets": ["Text/A.txt"]}])",
         "\"Text/Other.txt\" (" /* its path follows */},
        {R"([{"name": "text/a", "assets": ["Text/*.txt"]}, {"name": "b", "assets": ["**"]}])",
         "\"Text/A.txt\" belongs to two resources: \"text/a\" and \"b\""},
        {R"([{"name": "text/a", "assets": ["Text/*", "Text/B.txt"]}])",
         "The resource \"text/a\" names \"Text/B.txt\", which the content lacks."},
        {R"([{"name": "text/a", "assets": ["Text/B*"]}, {"name": "c", "assets": ["Text/*"]}])",
         "The resource \"text/a\" has no files in the content."},
        {R"([{"name": "text/a", "asset": ["Text/*"]}])", "a field \"asset\" that means"},
        {R"([{"name": "text/a", "loadType": "LoadFromDisk", "assets": ["Text/*"]}])",
         "the load type \"LoadFromDisk\""},
        {R"([{"name": "text/a", "loadType": "LoadFromBinary", "assets": ["Text/*"]}])",
         "needs exactly one asset"},
        // Names that would be written outside the CDN folder or the package.
        {R"([{"name": "../../escaped", "assets": ["Text/*"]}])",
         "has \"../../escaped\" as its \"name\", which could lead out of the folder"},
        {R"([{"name": "/tmp/escaped", "assets": ["Text/*"]}])", "\"/tmp/escaped\" as its \"name\""},
        {R"([{"name": "text//a", "assets": ["Text/*"]}])", "\"text//a\" as its \"name\""},
        {R"([{"name": "text/./a", "assets": ["Text/*"]}])", "\"text/./a\" as its \"name\""},
        {R"([{"name": "text\\a", "assets": ["Text/*"]}])", "as its \"name\""},
        {R"([{"name": "text/a", "variant": "../b", "assets": ["Text/*"]}])",
         "The resource \"text/a\" has \"../b\" as its \"variant\""},
        {R"([{"name": "text/a", "extension": "x/../../y", "assets": ["Text/*"]}])",
         "\"x/../../y\" as its \"extension\""},
        {R"([{"name": "text/a", "container": "../../../cont", "assets": ["Text/*"]}])",
         "\"../../../cont\" as its \"container\""},
    };
    for (const auto& [resources, message] : cases) {
        const TempDirectory game;
        const PackerRun run = PublishGame(game, std::string(R"("resources": )") + resources);
        EXPECT_EQ(run.status, 1) << resources;
        EXPECT_THAT(run.err, HasSubstr(message)) << resources;
        EXPECT_FALSE(fs::exists(game / "cdn")) << resources;
    }
}

TEST(PackerFiles, WritesNothingWhenANameWouldLeadOutOfItsFolder) {
    const TempDirectory directory;
    const fs::path root = directory / "root";
    EXPECT_EQ(Sample::FileIn(root, "text/a_1.res"), root / "text/a_1.res");
    EXPECT_EQ(Sample::FileIn(root, "text/../a.res"), root / "a.res");
    for (const char* name : {"../a.res", "text/../../a.res", "/tmp/a.res", "text/..", "", "."}) {
        EXPECT_THROW((void)Sample::FileIn(root, name), std::invalid_argument) << name;
        EXPECT_THROW(Sample::WriteFiles({{"a.res", Bytes{1}}, {name, Bytes{2}}}, root),
                     std::invalid_argument)
            << name;
        EXPECT_FALSE(fs::exists(root)) << name;
    }
}

TEST(PackerManifest, RefusesAnIdentifierThatDevicesCannotServeBeforeItWritesAnything) {
    const TempDirectory game;
    WriteSmallGame(game);
    const std::string identifier = "com.lanternworks.mothlight";
    game.Write("resources.json", AsBytes(std::string(R"({"identifier": ")") + identifier +
                                         R"(", "package": {"launchScene": "Launch.scene", )"
                                         R"("publishSettings": "settings.json"}, "resources": )"
                                         R"([{"name": "text/a", "assets": ["Text/*"]}]})"));
    const std::vector<std::string> common = {"--manifest", game / "resources.json",
                                             "--keys",     game / "keys",
                                             "--content",  game / "content"};
    for (const auto& [command, output] :
         {std::pair<std::string, std::string>{"package", "--output"}, {"publish", "--cdn"}}) {
        std::vector<std::string> arguments = {command};
        arguments.insert(arguments.end(), common.begin(), common.end());
        arguments.insert(arguments.end(), {output, game / "out"});
        const PackerRun run = RunPacker(arguments);
        EXPECT_EQ(run.status, 1) << command;
        // In the words that a device would log.
        EXPECT_THAT(run.err, HasSubstr(VARO::BundleID::UnknownBundleMessage(identifier)));
        EXPECT_THAT(run.err, HasSubstr("com.qv.mirefen.google"));
        EXPECT_FALSE(fs::exists(game / "keys")) << command;
        EXPECT_FALSE(fs::exists(game / "out")) << command;
    }
}

/// A game of one text and one code file, published into the CDN folder with the key store given.
PackerRun PublishSignedGame(const TempDirectory& game, const std::string& keys,
                            const std::string& cdn = "cdn", const char* option = nullptr) {
    game.Write("resources.json",
               AsBytes(R"({"identifier": "com.qv.mirefen.h5", "package": {"launchScene": )"
                       R"("Launch.scene"}, "resources": [{"name": "text/a", "assets": ["Text/*"]},)"
                       R"({"name": "code/game", "loadType": "LoadFromBinaryAndQuickDecrypt", )"
                       R"("signed": true, "assets": ["HotfixDlls/Game.bytes"]}]})"));
    game.Write("Launch.scene", AsBytes("{}"));
    game.Write("content/HotfixDlls/Game.bytes", Bytes(4096, 0x90));
    std::vector<std::string> arguments = {"publish",        "--manifest", game / "resources.json",
                                          "--keys",         game / keys,  "--content",
                                          game / "content", "--cdn",      game / cdn};
    if (option) {
        arguments.emplace_back(option);
    }
    return RunPacker(arguments);
}

/// The key that a publication says that it signed with.
std::string SignedWith(const PackerRun& run) {
    const std::size_t start = run.out.find("SHA256:");
    return start == std::string::npos ? ""
                                      : run.out.substr(start, run.out.find('.', start) - start);
}

TEST(PackerKeys, RefusesCodeThatTheDevicesOfTheServedReleaseWouldNotRunUnlessTold) {
    const TempDirectory game;
    game.Write("content/Text/A.txt", AsBytes("A"));
    const PackerRun first = PublishSignedGame(game, "keys");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::set<std::string> published = Names(game / "cdn");
    for (const std::string& name : published) {
        EXPECT_THAT(first.out, HasSubstr("\n  " + (fs::path(game / "cdn") / name).string() + "\n"))
            << name;
    }
    const auto manifest = game.Read("cdn/Android/ResManifest.dat");

    game.Write("content/Text/A.txt", AsBytes("A, changed"));
    const PackerRun refused = PublishSignedGame(game, "other-keys");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(Names(game / "cdn"), published);
    EXPECT_EQ(game.Read("cdn/Android/ResManifest.dat"), manifest);
    // Named by both keys, with the way to a package that trusts the new one.
    const PackerRun tryOut = PublishSignedGame(game, "other-keys", "try-out", "--local");
    ASSERT_EQ(tryOut.status, 0) << tryOut.err;
    EXPECT_THAT(refused.err, HasSubstr("signed with the key " + SignedWith(first) + ","));
    EXPECT_THAT(refused.err, HasSubstr("signed with the key " + SignedWith(tryOut) + " of"));
    EXPECT_THAT(refused.err, HasSubstr("Nothing was published."));
    EXPECT_THAT(refused.err, HasSubstr("--new-key"));

    // On purpose, for packages packed with the new key; from then on the old key is refused.
    const PackerRun moved = PublishSignedGame(game, "other-keys", "cdn", "--new-key");
    EXPECT_EQ(moved.status, 0) << moved.err;
    game.Write("content/Text/A.txt", AsBytes("A, changed again"));
    EXPECT_EQ(PublishSignedGame(game, "keys").status, 1);
    EXPECT_EQ(PublishSignedGame(game, "keys", "cdn", "--local").status, 0);
}

TEST(PackerManifest, HelpExitsWithZeroAndACommandLineWithoutAKnownCommandFails) {
    for (const char* command : {"package", "publish"}) {
        EXPECT_EQ(RunPacker({command, "--help"}).status, 0);
    }
    EXPECT_GT(RunPacker({}).status, 0);
    const PackerRun unknown = RunPacker({"list"});
    EXPECT_GT(unknown.status, 0);
    EXPECT_THAT(unknown.err, HasSubstr("\"list\" is no command of ql-packer; its commands are "
                                       "package and publish."));
}

}  // namespace
}  // namespace QL::Testing
