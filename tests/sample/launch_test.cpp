#include "player/player_process.h"
#include "sample/services.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

using ::testing::Not;

/// Launches of the sample's package by ql-player against the sample's services, as ./dev run does.
class SampleLaunch : public ::testing::Test {
protected:
    PlayerProcess::Finished Run() const {
        return RunPlayer({"--package", std::string(QL_SAMPLE_BUILD_PATH) + "/package", "--data",
                          data / "data", "--account-url", services.AccountUrl(), "--headless",
                          "--until", "done", "--timeout", "60", "--frame-rate", "0"});
    }

    /// The CDN's files that were asked for, without the hashes in their names.
    Trace Downloads() {
        Trace files;
        for (const std::string& request : services.TakeCdnRequests()) {
            files.push_back(request.substr(0, request.find('_')));
        }
        std::ranges::sort(files);
        return files;
    }

    TempDirectory data;
    Sample::SampleServices services{{.cdnRoot = QL_SAMPLE_BUILD_PATH "/cdn"}};
};

TEST_F(SampleLaunch, PatchesHandsOverAndIsDoneAndTheSecondDownloadsNothing) {
    const auto first = Run();
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.err, Not(HasSubstr("error")));
    for (const char* line :
         {"正在下载更新，请稍后...", "The game's code, build 2, has taken over the launch.",
          "The game server says: 欢迎，", "The launch is done."}) {
        EXPECT_THAT(first.out, HasSubstr(line));
    }
    EXPECT_THAT(Downloads(), ElementsAre("/Android/ResManifest.dat", "/Android/code/samplegame",
                                         "/Android/scenes/main", "/Android/text/credits",
                                         "/Android/text/greeting.cn", "/Android/text/news"));

    const auto second = Run();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("The launch is done."));
    EXPECT_THAT(Downloads(), ElementsAre("/Android/ResManifest.dat"));
}

}  // namespace
}  // namespace QL::Testing
