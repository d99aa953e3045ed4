/*
 * Feeds made-up launch screens, patch events and log messages to a ProgressReport and compares
 * every byte it writes. The third constructor argument chooses between plain lines, which are
 * thinned out, and a single terminal line that is erased and redrawn. Time is passed in with each
 * Show, so nothing here sleeps. Patch replays one whole download for several tests, and the last
 * tests check how a line is cut to a width.
 */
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
    // A new step is printed at once, and progress within a step a second after its last line. The
    // line of 20ms is therefore followed by that of 1020ms, while 500ms and 900ms stay silent, and
    // the step at 1030ms does not wait. Numbers that change inside the step's text do not make it
    // a new step. A gap without a screen does not either, so "正在加载" is printed once.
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
    // Kept without the "error: " prefix, and not replaced by the later warning.
    EXPECT_EQ(report.LastError(), "broken");
}

TEST(ProgressReport, OnATerminalOneLineIsDrawnBelowWhatIsLogged) {
    const CapturedFile out;
    const CapturedFile err;
    ProgressReport report(out.File(), err.File(), true);
    report.Show(LaunchScreen{"Step", "", 0}, {});
    // An unchanged screen must draw nothing, or the terminal would be rewritten every frame.
    report.Show(LaunchScreen{"Step", "", 0}, {});
    // Progress above 1 is held to 100%, which fills all 20 cells.
    report.Show(LaunchScreen{"Patch", "3/2", 1.5F}, {});
    report.Log(Severity::Log, "logged");
    report.Log(Severity::Error, "failed");
    report.Finish();
    report.Log(Severity::Log, "after");

    const std::string bar = "[....................]   0%  Step";
    const std::string full = "[####################] 100%  Patch  3/2";
    // Each log erases the line, writes the message and draws the line again. The error's text goes
    // to the other file, which leaves two erasures side by side here. Finish() ends the line with
    // a newline, so "after" comes without any redrawing.
    EXPECT_EQ(out.Text(), Platform::Format("{0}{1}{0}{2}{0}logged\n{0}{2}{0}{0}{2}\nafter\n", Erase,
                                           bar, full));
    EXPECT_EQ(err.Text(), "error: failed\n");
}

const LaunchScreen Announcing{"正在下载更新，请稍后..."};
const LaunchScreen Size{"更新大小: 0.7MB", "0/1", 0};
const LaunchScreen Half{"下载中... 0.3MB/0.7MB, 下载速度: 300.0KB/s", "0.358/0.717", 0.5F};
const LaunchScreen Later{"下载中... 0.4MB/0.7MB, 下载速度: 300.0KB/s", "0.41/0.717", 0.57F};
const LaunchScreen Whole{"下载中... 0.7MB/0.7MB, 下载速度: 1.2MB/s", "0.717/0.717", 1};
const LaunchScreen LoadingCode{"加载DLL中"};

/// A launch's patch, shown as the player shows it: the screen once a frame, the patch's events
/// between. All within a second, as over loopback.
void Patch(ProgressReport& report, int files, bool fails = false) {
    // The steps lie 10ms apart, so the once-a-second rule alone would hide everything after the
    // first progress line. What the tests see beyond it comes from the patch events.
    const ProgressReport::Clock::time_point start;
    report.Show(LaunchScreen{"请求web数据中"}, start);
    report.BeginPatch();
    report.Show(Announcing, start + 10ms);
    if (files > 0) {
        report.BeginDownload(files);
        report.Show(Size, start + 20ms);
        // The second number is the total so far in kilobytes: 350 goes with the 0.3MB of Half.
        report.FileDownloaded(files / 2, 350);
        report.Show(Half, start + 30ms);
        if (!fails) {
            report.FileDownloaded(files, 700);
            report.Show(Whole, start + 40ms);
        } else {
            // With 8 files this is the fifth, at 410 kilobytes. No screen has shown it yet when
            // the patch ends.
            report.FileDownloaded(files / 2 + 1, 410);
        }
    }
    report.EndPatch(fails);
    if (!fails) {
        // The screen learns of the next step a frame after the patch has ended.
        report.Show(files > 0 ? Whole : Announcing, start + 50ms);
        report.Show(LoadingCode, start + 60ms);
    } else if (files > 0) {
        // The file that arrived before the failure reaches the screen after it.
        report.Show(Later, start + 50ms);
    }
    report.Finish();
}

TEST(ProgressReport, PlainLinesOfADownloadEndWithItsLastProgressAndCountTheFiles) {
    const CapturedFile out;
    const CapturedFile err;
    ProgressReport report(out.File(), err.File(), false);
    Patch(report, 8);
    // Half is left out as too soon after Size. Whole is just as soon, but it is printed because
    // the download ends there, and showing it again at 50ms adds no second line.
    EXPECT_EQ(out.Text(),
              "请求web数据中\n"
              "正在下载更新，请稍后...\n"
              "更新大小: 0.7MB  0/1  0/8 files  0%\n"
              "下载中... 0.7MB/0.7MB, 下载速度: 1.2MB/s  0.717/0.717  8/8 files  100%\n"
              "The download is done: 8 of 8 files, 0.7MB.\n"
              "加载DLL中\n");
}

TEST(ProgressReport, APatchWithNothingToDownloadDoesNotAnnounceADownload) {
    const CapturedFile out;
    const CapturedFile err;
    ProgressReport report(out.File(), err.File(), false);
    Patch(report, 0);
    // The announcement is held back until a download begins. Here none does, so it is dropped,
    // even though the screen shows it once more after the patch.
    EXPECT_EQ(out.Text(), "请求web数据中\n加载DLL中\n");
}

TEST(ProgressReport, APatchThatFailsShowsWhereItStopped) {
    // After a failure the held announcement is printed, as it tells how far the launch came. With
    // 8 files the last line is that of Later, which is shown only after EndPatch: the closing
    // lines therefore have to wait for that screen.
    const std::pair<int, std::string> cases[] = {
        {0, "请求web数据中\n正在下载更新，请稍后...\n"},
        {8,
         "请求web数据中\n"
         "正在下载更新，请稍后...\n"
         "更新大小: 0.7MB  0/1  0/8 files  0%\n"
         "下载中... 0.4MB/0.7MB, 下载速度: 300.0KB/s  0.41/0.717  5/8 files  57%\n"
         "The download failed after 5 of 8 files, 0.4MB.\n"}};
    for (const auto& [files, text] : cases) {
        SCOPED_TRACE(files);
        const CapturedFile out;
        const CapturedFile err;
        ProgressReport report(out.File(), err.File(), false);
        Patch(report, files, true);
        EXPECT_EQ(out.Text(), text);
    }
}

TEST(ProgressReport, ALaunchThatEndsInsideItsPatchShowsWhereItStopped) {
    const CapturedFile out;
    const CapturedFile err;
    ProgressReport report(out.File(), err.File(), false);
    const ProgressReport::Clock::time_point start;
    report.Show(LaunchScreen{"请求web数据中"}, start);
    report.BeginPatch();
    report.Show(Announcing, start + 10ms);
    // The manifest never came: the player stops at its time-out with the patch still asking.
    report.Finish();
    // Finish() without EndPatch() also brings out the held announcement.
    EXPECT_EQ(out.Text(), "请求web数据中\n正在下载更新，请稍后...\n");
}

TEST(ProgressReport, OnATerminalTheDownloadsLineStaysAtItsEnd) {
    const CapturedFile out;
    const CapturedFile err;
    ProgressReport report(out.File(), err.File(), true);
    Patch(report, 8);
    const std::string text = out.Text();
    // Not a terminal's file, so 80 columns.
    const std::string whole =
        Player::FitProgressLine({Whole.step, "0.717/0.717  8/8 files", 1}, 79);
    // The line fills its 79 columns exactly: 29 for the bar and percentage, 26 for the shortened
    // step, 2 spaces and 22 for the numbers.
    EXPECT_THAT(whole,
                ::testing::EndsWith("100%  下载中... 0.7MB/0.7MB, ...  0.717/0.717  8/8 files"));
    EXPECT_THAT(text, ::testing::EndsWith(
                          Platform::Format("{0}{1}\nThe download is done: 8 of 8 files, 0.7MB.\n"
                                           "{0}[....................]   0%  加载DLL中\n",
                                           Erase, whole)));
    // A terminal line can be overwritten, so here the announcement is drawn without waiting for a
    // download.
    EXPECT_THAT(text, HasSubstr(Announcing.step));
}

TEST(ProgressReport, ALineIsCutToWholeCharactersThatFit) {
    // The Chinese characters take two columns each. Two columns hold just "a", because half of "进"
    // can not be shown, and the whole text needs 7.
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
    // The bar takes 29 columns, the step 41 and the numbers 13, so 83 is the narrowest full line.
    // At 79 the step has 37, three of them for the dots. At 46 one column stays empty, as "下"
    // needs two. From 45 down the step is dropped, and below 42 the numbers are cut as well.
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
    // Half of 20 cells is 10. The percentage is padded to keep its width, and an empty detail
    // leaves no trailing spaces.
    EXPECT_EQ(Player::FitProgressLine({"Patch", "", 0.5F}, 79),
              "[##########..........]  50%  Patch");
}

}  // namespace
}  // namespace QL::Testing
