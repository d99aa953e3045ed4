// Packs the sample's two releases: version 1 as the package of an Android build, and the update,
// version 2 or later, as the tree that the CDN serves to bring a device up to date.
//
//     ql-sample-packer [--app-version <version>] <sample folder> <output folder> <SampleProtocol>
//                      <SampleGame> <SampleGame 2>
//
// The last three are the built code: the metadata supplement, and the game's code as the package
// and as the update ship it. The output folder receives "package/", "cdn/Android/" and the private
// code-signing key, which is made on the first run and kept. Both releases belong to the
// application's version 1.0.0, unless --app-version names another, as a later build of the
// application would ship.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utility/verifier.h"
#include "platform/runtime/base64.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "resource/manifest/manifest_file.h"
#include "resource/res.h"
#include "sample/art/art.h"
#include "sample/content_builder.h"
#include "sample/packer/code_signing.h"

namespace QL::Sample {
namespace {

namespace fs = std::filesystem;
using Platform::Format;
using enum Resource::LoadType;

constexpr std::string_view DefaultAppVersion = "1.0.0";

/// The package's identity. The account service knows it as the game's build for Google Play.
constexpr std::string_view Identifier = "com.qv.mirefen.google";

Bytes ToBytes(std::string_view text) {
    const ByteView bytes = AsBytes(text);
    return {bytes.begin(), bytes.end()};
}

Bytes Read(const fs::path& file) {
    auto bytes = Platform::ReadFile(file.string());
    return bytes ? std::move(*bytes)
                 : throw std::runtime_error(Format("Cannot read {0}.", file.string()));
}

struct Code {
    Bytes protocol;
    Bytes game;
    Bytes gameUpdate;
};

/// The files of a release: those of content/, and in the update those of update/ over them.
class ReleaseFiles {
public:
    ReleaseFiles(const fs::path& sample, int version)
        : m_Content(sample / "content"), m_Update(sample / "update"), m_Version(version) {}

    /// Under the names that the game asks Res for.
    [[nodiscard]] Files Assets(std::initializer_list<std::string_view> names) const {
        Files assets;
        for (const std::string_view name : names) {
            const fs::path update = m_Update / name;
            assets[Res::GetAssetPath(name)] =
                Read(m_Version >= 2 && fs::exists(update) ? update : m_Content / name);
        }
        return assets;
    }

private:
    fs::path m_Content;
    fs::path m_Update;
    int m_Version;
};

ContentSource Release(const fs::path& sample, const std::string& appVersion, int version,
                      const Code& code) {
    const ReleaseFiles files(sample, version);
    const auto codeFile = [](std::string_view name, const Bytes& image) {
        return Files{{Res::GetAssetPath(name), image}};
    };
    ContentSource release{.nativeVersion = appVersion,
                          .resourceVersion = version,
                          .appendHash = true,
                          .compressManifest = true};
    release.resources = {
        // What the launch screen shows before anything has been downloaded: loose and plain.
        {.name = "ui/launch",
         .assets = files.Assets(
             {"Prefab/Panel/LaunchContent.prefab", "Prefab/Panel/AlertPanel.prefab",
              "Prefab/Panel/AndroidPermissionInfo.prefab", "Prefab/Panel/GotoSettingsInfo.prefab",
              "Prefab/Panel/RepairPanel.prefab"})},
        {.name = "config",
         .loadType = LoadFromBinary,
         .assets = files.Assets({"Config/DllConfig.json"})},
        // The game's code, signed, in a container, and masked at its start.
        {.name = "code/sampleprotocol",
         .loadType = LoadFromBinaryAndQuickDecrypt,
         .fileSystemName = "code",
         .assets = codeFile("AotDlls/SampleProtocol.bytes", code.protocol)},
        {.name = "code/samplegame",
         .loadType = LoadFromBinaryAndQuickDecrypt,
         .fileSystemName = "code",
         .assets =
             codeFile("HotfixDlls/SampleGame.bytes", version >= 2 ? code.gameUpdate : code.game)},
        // One text in each language, masked as a whole. A device fetches only its language's.
        {.name = "text/greeting",
         .variant = "cn",
         .loadType = LoadFromMemoryAndDecrypt,
         .assets = files.Assets({"Text/Greeting@CN.txt"})},
        {.name = "text/greeting",
         .variant = "tw",
         .loadType = LoadFromMemoryAndDecrypt,
         .assets = files.Assets({"Text/Greeting@TW.txt"})},
        // On the CDN alone, until the game first asks for it.
        {.name = "text/credits",
         .loadType = LoadFromStreamAndDecrypt,
         .updateTag = Resource::UpdateTag::OnDemand,
         .assets = files.Assets({"Text/Credits.txt"})},
        {.name = "scenes/main",
         .loadType = LoadFromMemory,
         .fileSystemName = "game",
         .assets = files.Assets({"Scenes/Main.orvex"})},
    };
    if (version >= 2) {
        release.resources.push_back({.name = "text/news",
                                     .loadType = LoadFromMemory,
                                     .fileSystemName = "game",
                                     .assets = files.Assets({"Text/News.txt"})});
        // Drawn and composed by the packer itself; the package stays without them.
        Files art;
        Files music;
        for (auto& [name, contents] : Art::Assets()) {
            (name.ends_with(".wav") ? music : art)[Res::GetAssetPath(name)] = std::move(contents);
        }
        release.resources.push_back({.name = "art/scene", .assets = std::move(art)});
        release.resources.push_back({.name = "audio/bgm", .assets = std::move(music)});
        // The camera's renderer with the shaders that its effects draw with, all in one archive,
        // where the renderer and its material find them.
        Files effects = files.Assets(
            {"Effects/Scene.renderer", "Effects/RadialBlur.mat", "Effects/Scene.volume.json"});
        for (const auto& shader : fs::directory_iterator(QL_EFFECT_SHADERS_PATH)) {
            if (shader.path().extension() == ".glsl") {
                const std::string name = "Effects/Shaders/" + shader.path().filename().string();
                effects[Res::GetAssetPath(name)] = Read(shader.path());
            }
        }
        release.resources.push_back({.name = "effects/scene", .assets = std::move(effects)});
    }
    return release;
}

Bytes PlayerFile(const fs::path& sample, const std::string& appVersion, const CodeSigningKey& key) {
    const Platform::Json player = {
        {"platform", "Android"},
        {"identifier", Identifier},
        {"version", appVersion},
        {"launchScene", "Launch.scene"},
        {"publishSettings", Platform::ParseJson(AsText(Read(sample / "publish_settings.json")))},
        {"codeSigningKey", Platform::ToBase64(key.PublicKey())}};
    return ToBytes(player.dump(2) + "\n");
}

/// 2 at first, and one more whenever the files change: a device that holds the last version
/// patches again only when the version differs. The output folder keeps the last one.
int UpdateVersion(const fs::path& output, const Files& files) {
    std::string summary;
    for (const auto& [name, contents] : files) {
        if (name != Resource::ResManifestFileName) {
            summary += Format("{0} {1}\n", name, Utility::Verifier::GetCrc32(contents));
        }
    }
    const std::string digest = std::to_string(Utility::Verifier::GetCrc32(ToBytes(summary)));
    const fs::path record = output / "published-version.txt";
    int version = 2;
    std::string published;
    if (const auto last = Platform::ReadFile(record.string())) {
        std::istringstream(std::string(AsText(*last))) >> version >> published;
        version += published == digest ? 0 : 1;
    }
    WriteFiles(Files{{record.filename().string(), ToBytes(Format("{0} {1}\n", version, digest))}},
               output);
    return version;
}

void Pack(const std::string& appVersion, const fs::path& sample, const fs::path& output,
          const fs::path& protocol, const fs::path& game, const fs::path& gameUpdate) {
    const CodeSigningKey key = CodeSigningKey::LoadOrCreate(output / "code-signing-key.pem");
    const Code code{key.Sign(Read(protocol)), key.Sign(Read(game)), key.Sign(Read(gameUpdate))};

    Files package;
    for (auto& [name, contents] : Content(Release(sample, appVersion, 1, code)).PackageFiles()) {
        package["assets/" + name] = std::move(contents);
    }
    package["player.json"] = PlayerFile(sample, appVersion, key);
    package["Launch.scene"] = Read(sample / "Launch.scene");
    fs::remove_all(output / "package");
    WriteFiles(package, output / "package");

    const int version =
        UpdateVersion(output, Content(Release(sample, appVersion, 2, code)).CdnFiles());
    fs::remove_all(output / "cdn");
    WriteFiles(Content(Release(sample, appVersion, version, code)).CdnFiles(),
               output / "cdn" / "Android");
    std::cout << Format("Packed version 1 into {0}, and version {1} into {2}.\n",
                        (output / "package").string(), version,
                        (output / "cdn" / "Android").string());
}

}  // namespace
}  // namespace QL::Sample

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string appVersion(QL::Sample::DefaultAppVersion);
    if (arguments.size() == 7 && arguments[0] == "--app-version" && !arguments[1].empty()) {
        appVersion = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 5) {
        std::cerr << "usage: ql-sample-packer [--app-version <version>] <sample folder> "
                     "<output folder> <SampleProtocol> <SampleGame> <SampleGame 2>\n";
        return 2;
    }
    try {
        QL::Sample::Pack(appVersion, arguments[0], arguments[1], arguments[2], arguments[3],
                         arguments[4]);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "ql-sample-packer: " << error.what() << "\n";
        return 1;
    }
}
