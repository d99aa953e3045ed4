#include "player/progress_report.h"

#include "player/captured_file.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using Platform::Console::Severity;
using Player::LaunchScreen;
using Player::ProgressReport;
using namespace std::chrono_literals;

constexpr std::string_view Erase = "\r\x1b[2K";

TEST(ProgressReport, PlainLinesComeForEachStepAndForProgressOnceASecond) {
    const CapturedFile out;
    const CapturedFile err;
    ProgressReport report(out.File(), err.File(), false);
    const ProgressReport::Clock::time_point start;
    const std::pair<std::optional<LaunchScreen>, ProgressReport::Clock::duration> shown[] = {
        {std::nullopt, 0s},
        {LaunchScreen{}, 0s},
        {LaunchScreen{"正在初始化"}, 0s},
        {LaunchScreen{"正在初始化"}, 10ms},
        {LaunchScreen{"更新中... 0.5MB/2.0MB", "0.512/2.048", 0.25F}, 20ms},
        {LaunchScreen{"更新中... 1.0MB/2.0MB", "1.024/2.048", 0.5F}, 500ms},
        {LaunchScreen{"更新中... 1.5MB/2.0MB", "1.536/2.048", 0.75F}, 900ms},
        {LaunchScreen{"更新中... 1.5MB/2.0MB", "1.536/2.048", 0.75F}, 1020ms},
        {LaunchScreen{"正在加载"}, 1030ms},
        {std::nullopt, 1040ms},
        {LaunchScreen{"正在加载"}, 5s},
    };
    for (const auto& [screen, at] : shown) {
        report.Show(screen, start + at);
    }
    report.Log(Severity::Log, "plain");
    report.Log(Severity::Error, "broken");
    report.Log(Severity::Warning, "odd");
    report.Finish();

    EXPECT_EQ(out.Text(),
              "正在初始化\n"
              "更新中... 0.5MB/2.0MB  0.512/2.048  25%\n"
              "更新中... 1.5MB/2.0MB  1.536/2.048  75%\n"
              "正在加载\n"
              "plain\n");
    EXPECT_EQ(err.Text(), "error: broken\nwarning: odd\n");
    EXPECT_EQ(report.LastError(), "broken");
}

TEST(ProgressReport, OnATerminalOneLineIsDrawnBelowWhatIsLogged) {
    const CapturedFile out;
    const CapturedFile err;
    ProgressReport report(out.File(), err.File(), true);
    report.Show(LaunchScreen{"Step", "", 0}, {});
    report.Show(LaunchScreen{"Step", "", 0}, {});
    report.Show(LaunchScreen{"Patch", "3/2", 1.5F}, {});
    report.Log(Severity::Log, "logged");
    report.Log(Severity::Error, "failed");
    report.Finish();
    report.Log(Severity::Log, "after");

    const std::string bar = "[....................]   0%  Step";
    const std::string full = "[####################] 100%  Patch  3/2";
    EXPECT_EQ(out.Text(), Platform::Format("{0}{1}{0}{2}{0}logged\n{0}{2}{0}{0}{2}\nafter\n", Erase,
                                           bar, full));
    EXPECT_EQ(err.Text(), "error: failed\n");
}

TEST(ProgressReport, ALineIsCutToWholeCharactersThatFit) {
    const std::pair<int, std::string> cases[] = {
        {0, ""}, {1, "a"}, {2, "a"}, {3, "a进"}, {4, "a进"}, {5, "a进度"}, {9, "a进度bc"}};
    for (const auto& [columns, fitted] : cases) {
        SCOPED_TRACE(columns);
        EXPECT_EQ(Player::FitToColumns("a进度bc", columns), fitted);
    }
}

TEST(ProgressReport, ALineTooLongShortensTheStepAndKeepsTheNumbersWhole) {
    const LaunchScreen download{"下载中... 0.1MB/0.1MB, 下载速度: 16.7KB/s", "0.098/0.098", 1};
    const std::string full = "[####################] 100%  ";
    const std::pair<int, std::string> cases[] = {
        {200, full + download.step + "  0.098/0.098"},
        {83, full + download.step + "  0.098/0.098"},
        {79, full + "下载中... 0.1MB/0.1MB, 下载速度: 1...  0.098/0.098"},
        {78, full + "下载中... 0.1MB/0.1MB, 下载速度: ...  0.098/0.098"},
        {47, full + "下...  0.098/0.098"},
        {46, full + "...  0.098/0.098"},
        {45, full + "  0.098/0.098"},
        {42, full + "  0.098/0.098"},
        {35, full + "  0.09"},
    };
    for (const auto& [columns, line] : cases) {
        SCOPED_TRACE(columns);
        EXPECT_EQ(Player::FitProgressLine(download, columns), line);
    }
    EXPECT_EQ(Player::FitProgressLine({"Patch", "", 0.5F}, 79),
              "[##########..........]  50%  Patch");
}

}  // namespace
}  // namespace QL::Testing
