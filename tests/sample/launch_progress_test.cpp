#include "sample/sample_launch.h"

namespace QL::Testing {
namespace {

using ::testing::ContainsRegex;
using ::testing::Not;

// Over loopback the whole download takes less than the second between two lines of progress.
TEST_F(SampleLaunch, TheTerminalShowsTheDownloadToItsEndAndNoDownloadWhenThereIsNone) {
    const auto first = Run();
    EXPECT_EQ(first.status, 0) << first.err;
    // All that the device fetches but the manifest, and the credits, which wait to be asked for.
    const auto files = static_cast<int>(FirstDownloads.size()) - 2;
    EXPECT_THAT(first.out, HasSubstr("正在下载更新，请稍后...\n"));
    EXPECT_THAT(first.out, ContainsRegex(Platform::Format("  0/{0} files  0%\n", files)));
    EXPECT_THAT(first.out, ContainsRegex(Platform::Format("  {0}/{0} files  100%\n", files)));
    EXPECT_THAT(first.out,
                ContainsRegex(Platform::Format("The download is done: {0} of {0} files, ", files)));

    const auto second = Run();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(second.out, Not(HasSubstr("正在下载更新")));
    EXPECT_THAT(second.out, Not(HasSubstr("The download")));
    EXPECT_THAT(second.out, HasSubstr("The launch is done."));
}

}  // namespace
}  // namespace QL::Testing
