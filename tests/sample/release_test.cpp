/*
 * Plays the built sample package on a test device and patches it from the built CDN folder, served
 * once by the in-process services and once by nginx. A test calls Launch first, then PatchFrom,
 * which answers how the patch ended, and then reads texts and code files back to see which version
 * the device holds. The request log of the services shows what was fetched, and taking it empties
 * it, so each check covers only the steps since the last one.
 */
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/runtime/base64.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/json.h"
#include "platform/runtime/signed_image.h"
#include "platform/scene/application.h"
#include "sample/services.h"
#include "support/device.h"
#include "support/nginx.h"

namespace QL::Testing {
namespace {

/// A device that has the sample's package installed and the sample's CDN to patch from.
class SampleRelease : public Device {
protected:
    // The path is set in the constructor, so that it is in place before a test body calls Launch.
    SampleRelease() {
        Platform::Application::GetEnvironment().streamingAssetsPath =
            QL_SAMPLE_BUILD_PATH "/package/assets";
    }

    std::string PatchFrom(const std::string& cdnUrl) {
        // Emptied before the patch starts, so that the list holds this patch's events only and
        // loses none that StartPatch raises at once.
        events.clear();
        resources->StartPatch(cdnUrl);
        return AwaitPatchEnd();
    }

    std::string PatchFromSample() { return PatchFrom(services.CdnUrl()); }

    /// The code file, if it is signed with the key that the package names.
    std::optional<Bytes> SignedCode(const std::string& name) {
        const Bytes image = Finish(Res::LoadBinary(name));
        // The key comes from the installed package even after a patch, so an update's code must be
        // signed with the key that the package already names.
        const auto code = Platform::SignedImage::Open(image, PackageKey());
        return code ? std::optional(Bytes(code->begin(), code->end())) : std::nullopt;
    }

    static Bytes PackageKey() {
        const auto player = Platform::ReadFile(QL_SAMPLE_BUILD_PATH "/package/player.json");
        const Platform::Json json = Platform::ParseJson(AsText(player.value()));
        return Platform::FromBase64(json.at("codeSigningKey").get<std::string>()).value();
    }

    Sample::SampleServices services{{.cdnRoot = QL_SAMPLE_BUILD_PATH "/cdn"}};
};

TEST_F(SampleRelease, ThePackageLaunchesAndPatchesToTheCdnsVersion) {
    Launch("tw");
    EXPECT_EQ(resources->GetResVersion(), 1);
    EXPECT_EQ(Load("Works/Resource/Text/Greeting@CN.txt"), "歡迎來到 QL 示例遊戲！");
    EXPECT_NE(Load("Works/Resource/Config/DllConfig.json").find("SampleGame"), std::string::npos);
    // The three answers differ: the prefab is on disk, the credits are known but not downloaded,
    // and the news is unknown until the update names it.
    EXPECT_EQ(Res::HasAsset("Prefab/Panel/LaunchContent.prefab"),
              Resource::HasAssetResult::AssetOnDisk);
    EXPECT_EQ(Res::HasAsset("Text/Credits.txt"), Resource::HasAssetResult::NotReady);
    EXPECT_EQ(Res::HasAsset("Text/News.txt"), Resource::HasAssetResult::NotExist);
    const auto protocol = SignedCode("AotDlls/SampleProtocol.bytes");
    const auto game = SignedCode("HotfixDlls/SampleGame.bytes");
    // Both are dereferenced below, so the test has to stop here if either signature fails.
    ASSERT_TRUE(protocol && game);
    // Both are shared objects.
    EXPECT_EQ(AsText(*protocol).substr(0, 4),
              "\x7F"
              "ELF");

    EXPECT_EQ(PatchFromSample(), "Completed");
    EXPECT_GE(resources->GetResVersion(), 2);
    EXPECT_EQ(Load("Works/Resource/Text/Greeting@CN.txt"), "歡迎回來！這段問候隨更新從 CDN 而來。");
    EXPECT_NE(Load("Works/Resource/Text/News.txt"), "");
    // This load is what fetches the credits, so it has to come before the log is taken below.
    EXPECT_EQ(Load("Works/Resource/Text/Credits.txt"),
              "制作：QL 团队 · 本页在第一次需要时才下载。");
    const auto updatedGame = SignedCode("HotfixDlls/SampleGame.bytes");
    ASSERT_TRUE(updatedGame);
    EXPECT_NE(*updatedGame, *game);
    EXPECT_EQ(SignedCode("AotDlls/SampleProtocol.bytes"), protocol);

    // Only the traditional greeting came, and the credits only when they were asked for.
    Trace downloads;
    // "/Android/text/news_" plus a hash becomes "/Android/text/news". The manifest has no
    // underscore, so find gives npos and substr keeps the whole name.
    for (const std::string& request : services.TakeCdnRequests()) {
        downloads.push_back(request.substr(0, request.find('_')));
    }
    // The order is free, but a file that was fetched twice would fail the match.
    EXPECT_THAT(downloads, testing::UnorderedElementsAre(
                               "/Android/ResManifest.dat", "/Android/code/samplegame",
                               "/Android/text/greeting.tw", "/Android/scenes/main",
                               "/Android/text/news", "/Android/text/credits", "/Android/art/scene",
                               "/Android/audio/bgm", "/Android/effects/scene"));

    // The same device launches again. It still asks for the manifest, finds nothing newer and
    // skips the patch.
    Launch("tw");
    EXPECT_EQ(PatchFromSample(), "Skipped");
    EXPECT_THAT(services.TakeCdnRequests(), ElementsAre("/Android/ResManifest.dat"));
    EXPECT_EQ(Load("Works/Resource/Text/Credits.txt"),
              "制作：QL 团队 · 本页在第一次需要时才下载。");
    // The log was emptied two lines up, so this shows that the credits now come from the disk.
    EXPECT_THAT(services.TakeCdnRequests(), IsEmpty());
}

TEST_F(SampleRelease, NginxWithTheSamplesConfigServesThePatch) {
    const Nginx nginx({.configuration = QL_SAMPLE_SOURCE_PATH "/nginx.conf",
                       .root = QL_SAMPLE_BUILD_PATH "/cdn"});
    httplib::Client client(nginx.Url());
    // A resumed download counts its offset in the file's own bytes, so the part must come
    // uncompressed even though the client accepts gzip.
    const auto part = client.Get("/Android/ResManifest.dat",
                                 {{"Range", "bytes=3-"}, {"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_FALSE(part->has_header("Content-Encoding"));
    EXPECT_EQ(client.Get("/Android/none.res")->status, 404);

    Launch("cn");
    EXPECT_EQ(PatchFrom(nginx.Url()), "Completed");
    EXPECT_EQ(Load("Works/Resource/Text/Greeting@CN.txt"), "欢迎回来！这段问候随更新从 CDN 而来。");
    EXPECT_NE(Load("Works/Resource/Text/Credits.txt"), "");
}

}  // namespace
}  // namespace QL::Testing
