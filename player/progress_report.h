#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/console.h"
#include "player/launch_screen.h"

namespace QL::Player {

/// Shows the launch screen's steps and progress in the terminal, with the log console's entries
/// beside them. Show and Finish are for the main thread; any thread may write a line or log.
class ProgressReport {
public:
    using Clock = std::chrono::steady_clock;

    /// On a terminal one progress line is drawn again and again, below what is logged. Otherwise
    /// a plain line is written for each new step, and one for progress at most once a second.
    ProgressReport(std::FILE* out, std::FILE* err, bool isTerminal);

    void Show(const std::optional<LaunchScreen>& screen, Clock::time_point now);

    /// The patch has begun. What the screen shows is held back until the patch says whether it
    /// downloads, so that the step that announces a download is not shown when there is none.
    void BeginPatch();

    /// It downloads `totalFiles` files: what was held back is shown, and the progress carries how
    /// many of them have arrived.
    void BeginDownload(int totalFiles);

    /// `files` of the download's files have arrived, `kilobytes` of data.
    void FileDownloaded(int files, std::int64_t kilobytes);

    /// The patch has ended. After a download its last progress is shown, with the next screen or at
    /// Finish, and then a line that says how it ended. A patch that failed before it downloaded
    /// shows what was held back; one that had nothing to download drops it.
    void EndPatch(bool failed);

    /// A line of its own, on the standard error or output.
    void WriteLine(std::string_view line, bool isError = true);

    /// A sink for the log console: plain entries go to the output, the others to the error.
    void Log(Platform::Console::Severity severity, std::string_view message);

    /// The last error that was logged; empty when there was none.
    [[nodiscard]] std::string LastError() const;

    /// The last warning that was logged; empty when there was none.
    [[nodiscard]] std::string LastWarning() const;

    /// Ends the progress line, so that what is written next starts a line of its own. What a patch
    /// that never ended held back is shown first.
    void Finish();

private:
    struct Download {
        int files = 0;
        int totalFiles = 0;
        std::int64_t kilobytes = 0;
    };

    void ShowNow(const LaunchScreen& screen, Clock::time_point now);
    void ShowPlain(const LaunchScreen& screen, Clock::time_point now);
    /// After the patch has ended and the screen has shown the download's last progress: the line
    /// that says how the download ended.
    void EndDownload();
    /// The progress that the once-a-second rule held back, so that the last one is never lost.
    void WritePending();
    /// The screen, with the download's count of files after its progress.
    [[nodiscard]] LaunchScreen WithDownload(const LaunchScreen& screen) const;
    void Draw();
    void Erase();

    std::FILE* m_Out;
    std::FILE* m_Err;
    bool m_IsTerminal;

    mutable std::mutex m_Mutex;
    LaunchScreen m_Shown;
    /// What the screen showed last, before the download's count was added.
    LaunchScreen m_Screen;
    std::optional<Clock::time_point> m_LastProgressAt;
    std::optional<LaunchScreen> m_Pending;
    bool m_IsHolding = false;
    std::vector<std::pair<LaunchScreen, Clock::time_point>> m_Held;
    std::optional<Download> m_Download;
    bool m_HasDownloadEnded = false;
    bool m_HasDownloadFailed = false;
    bool m_IsDrawn = false;
    std::string m_LastError;
    std::string m_LastWarning;
};

/// Whole characters of `text` that fill at most `columns` columns of a terminal, where an East
/// Asian wide character takes two.
[[nodiscard]] std::string FitToColumns(std::string_view text, int columns);

/// The terminal's line for `screen`, the bar, its percentage, the step's text and the progress
/// text, in at most `columns` columns. A step's text that is too long is shortened, and ends in
/// "...".
[[nodiscard]] std::string FitProgressLine(const LaunchScreen& screen, int columns);

}  // namespace QL::Player
