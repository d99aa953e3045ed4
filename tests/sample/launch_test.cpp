#include <regex>

#include "base/utility/compression.h"
#include "base/utility/default_compression_helper.h"
#include "resource/manifest/manifest_file.h"
#include "sample/packer_run.h"
#include "sample/sample_launch.h"

namespace QL::Testing {
namespace {

using ::testing::Not;

constexpr const char* HandOver = "The game's code, build 2, has taken over the launch.";

TEST_F(SampleLaunch, PatchesHandsOverAndIsDoneAndTheSecondDownloadsNothing) {
    const auto first = Run();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.err, Not(HasSubstr("error")));
    for (const char* line : {"正在下载更新，请稍后...", HandOver, "The game server says: 欢迎，",
                             "The launch is done."}) {
        EXPECT_THAT(first.out, HasSubstr(line));
    }
    EXPECT_EQ(Downloads(), FirstDownloads);

    const auto second = Run();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("The launch is done."));
    EXPECT_THAT(Downloads(), ElementsAre("/Android/ResManifest.dat"));
}

TEST_F(SampleLaunch, ASkippedUpdateAsksTheCdnForNothingAndHandsOverToThePackagesCode) {
    const std::string skipping = CopyPackage(
        "skipping", [](Platform::Json& scene, auto&) { EntryFields(scene)["skipUpdate"] = true; });
    const auto launch = Run({.package = skipping, .until = "handover"});
    EXPECT_EQ(launch.status, 0) << launch.err;
    EXPECT_THAT(launch.out, HasSubstr("The game's code, build 1, has taken over the launch."));
    EXPECT_THAT(launch.out, Not(HasSubstr("正在下载更新")));
    EXPECT_THAT(Downloads(), IsEmpty());
}

TEST_F(SampleLaunch, TraditionalChineseComesFromTheSceneAndThenFromWhatTheDeviceStored) {
    const std::string traditional = CopyPackage(
        "traditional", [](Platform::Json& scene, auto&) { EntryFields(scene)["language"] = 8; });
    const auto first = Run({.package = traditional});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("請求web數據中"));
    EXPECT_THAT(first.out, HasSubstr("正在下載更新，請稍後..."));
    EXPECT_THAT(
        Downloads(),
        ElementsAre("/Android/ResManifest.dat", "/Android/art/scene", "/Android/audio/bgm",
                    "/Android/code/samplegame", "/Android/effects/scene", "/Android/scenes/main",
                    "/Android/text/credits", "/Android/text/greeting.tw", "/Android/text/news"));

    // The package's own scene says Simplified Chinese; the device keeps to what it chose.
    const auto second = Run();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("請求web數據中"));
    EXPECT_THAT(second.out, Not(HasSubstr("请求web数据中")));
    EXPECT_THAT(Downloads(), ElementsAre("/Android/ResManifest.dat"));
}

TEST_F(SampleLaunch, MaintenanceHoldsTheLaunchBeforeTheCdn) {
    services.Accounts().SetMaintenance("http://127.0.0.1:1/maintenance");
    const auto launch = Run({.timeout = "5"});
    EXPECT_EQ(launch.status, 1);
    EXPECT_THAT(launch.err, HasSubstr("ql-player: timed out after 5 s before the launch's Done "
                                      "step, in the stage QL.GameModes.GameMode_GetWebInfo\n"));
    EXPECT_THAT(launch.out, Not(HasSubstr(AttributionEvent("analyzesucc"))));
    EXPECT_THAT(Downloads(), IsEmpty());
}

TEST_F(SampleLaunch, AZippedPackageLaunchesAndPatches) {
    directory.Write("sample.zip", Sample::MakeZip(ReadFolder(SamplePackage)));
    const auto launch = Run({.package = directory / "sample.zip"});
    EXPECT_EQ(launch.status, 0) << launch.err;
    EXPECT_THAT(launch.out, HasSubstr(HandOver));
    EXPECT_THAT(launch.out, HasSubstr("The launch is done."));
    EXPECT_EQ(Downloads(), FirstDownloads);
}

TEST_F(SampleLaunch, TheLaunchsAnalyticsEventsComeInOrderAndThenTheGames) {
    const auto launch = Run();
    ASSERT_EQ(launch.status, 0) << launch.err;
    // The desktop's SDKs log each event as "<SDK> event <name or token> (<parameter names>)".
    Trace expected;
    for (const char* name : {"analstart", "analyzesucc", "resourcestart", "Loading",
                             "startLoadAssemble", "startLoadAssemble"}) {
        expected.push_back(AttributionEvent(name));
    }
    Trace events;
    std::vector<std::size_t> offsets;
    const std::regex event("^\\w+ event \\S+", std::regex_constants::multiline);
    for (auto found = std::sregex_iterator(launch.out.begin(), launch.out.end(), event);
         found != std::sregex_iterator(); ++found) {
        events.push_back(found->str());
        offsets.push_back(static_cast<std::size_t>(found->position()));
    }
    ASSERT_GT(events.size(), expected.size()) << launch.out;
    EXPECT_EQ(Trace(events.begin(), events.begin() + 6), expected);
    EXPECT_GT(offsets[6], launch.out.find(HandOver)) << launch.out;
}

TEST_F(SampleLaunch, AnApplicationUpdateDropsTheSandboxOfTheEarlierVersion) {
    ASSERT_EQ(Run().status, 0);
    ASSERT_EQ(Downloads(), FirstDownloads);

    const TempDirectory later;
    const SampleSources sample{.keys = later / "keys", .options = {"--app-version", "1.1.0"}};
    ASSERT_EQ(sample.Package(later / "package").status, 0);
    ASSERT_EQ(sample.Publish(later / "cdn").status, 0);
    Sample::SampleServices laterServices{{.cdnRoot = later / "cdn"}};
    const Launch updated{.package = later / "package", .services = &laterServices};
    const auto first = Run(updated);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr(HandOver));
    // Everything again: the patch starts from the new package, not from what the old one fetched.
    EXPECT_EQ(Downloads(laterServices), FirstDownloads);
    const auto sandbox = directory.Read("data/Sandbox/ResManifest.dat");
    ASSERT_TRUE(sandbox);
    Utility::Compression::SetCompressionHelper(std::make_shared<DefaultCompressionHelper>());
    EXPECT_EQ(Resource::ReadManifest(*sandbox, "sandbox").NativeVersion(), "1.1.0");

    const auto second = Run(updated);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(Downloads(laterServices), ElementsAre("/Android/ResManifest.dat"));
}

}  // namespace
}  // namespace QL::Testing
