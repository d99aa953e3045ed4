/*
 * Turns a stream of launch screens into terminal output, either one line redrawn in place or
 * throttled plain lines. Show passes a screen on through ShowNow to Draw or ShowPlain, unless a
 * patch is being held, when it queues in m_Held until BeginDownload, EndPatch or Finish settles
 * its fate. m_Shown is what new screens are compared with, so that repeats cost nothing. The
 * public methods take m_Mutex, which is not recursive, and the private helpers expect it to be
 * held already.
 */
#include "player/progress_report.h"

#include <algorithm>
#include <cmath>

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/runtime/composite_format.h"
#include "platform/runtime/utf8.h"

namespace QL::Player {
namespace {

using Platform::Console::Severity;
using namespace std::chrono_literals;

constexpr int BarCells = 20;
// Back to the first column, then the terminal's sequence that clears the whole line, so a shorter
// line leaves no remains of a longer one.
constexpr std::string_view EraseLine = "\r\x1b[2K";

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

int Percent(float filled) {
    return static_cast<int>(std::lround(std::clamp(filled, 0.0F, 1.0F) * 100));
}

// Asked anew for each drawing, so a resized window counts at once. 80 serves when the file is no
// terminal or reports no width.
int TerminalColumns(std::FILE* file) {
    winsize size{};
    return ioctl(fileno(file), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

// TakeCharacter shortens `text` from the front, which ends the loop. The widths must follow the
// same rule as in FitToColumns, because FitProgressLine measures with one and cuts with the other.
int ColumnsOf(std::string_view text) {
    int used = 0;
    while (!text.empty()) {
        const char32_t character = Platform::Utf8::TakeCharacter(text);
        used += character < U' ' ? 0 : IsWide(character) ? 2 : 1;
    }
    return used;
}

void Put(std::FILE* file, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
}

}  // namespace

std::string FitToColumns(std::string_view text, int columns) {
    std::string fitted;
    int used = 0;
    while (!text.empty()) {
        // The view from before the take: the difference in size is the character's length in
        // bytes, so a character is never split. With 3 columns and two wide characters, the second
        // would make 4, and only the first is kept.
        const std::string_view rest = text;
        const char32_t character = Platform::Utf8::TakeCharacter(text);
        used += character < U' ' ? 0 : IsWide(character) ? 2 : 1;
        if (used > columns) {
            break;
        }
        fitted.append(rest.substr(0, rest.size() - text.size()));
    }
    return fitted;
}

std::string FitProgressLine(const LaunchScreen& screen, int columns) {
    const int cells = static_cast<int>(
        std::lround(std::clamp(screen.filled, 0.0F, 1.0F) * static_cast<float>(BarCells)));
    const std::string head = "[" + std::string(cells, '#') + std::string(BarCells - cells, '.') +
                             "]" + Platform::Format(" {0,3}%  ", Percent(screen.filled));
    const std::string tail = screen.progress.empty() ? "" : "  " + screen.progress;
    // The step's text gives way, not the numbers: a cut "0.098/0.098" would read as "0.098/0".
    std::string step = screen.step;
    // The head takes 29 columns. In 79 columns with a tail of 12, the step has room for 38: one of
    // 50 is cut to 35 and gets the dots. With no room beyond the dots the step is dropped, and the
    // last cut below handles a head and tail that are too long by themselves.
    if (const int room = columns - ColumnsOf(head) - ColumnsOf(tail); ColumnsOf(step) > room) {
        constexpr std::string_view Ellipsis = "...";
        const int stepRoom = room - static_cast<int>(Ellipsis.size());
        step = stepRoom > 0 ? FitToColumns(step, stepRoom).append(Ellipsis) : std::string();
    }
    return FitToColumns(head + step + tail, columns);
}

ProgressReport::ProgressReport(std::FILE* out, std::FILE* err, bool isTerminal)
    : m_Out(out), m_Err(err), m_IsTerminal(isTerminal) {}

void ProgressReport::Show(const std::optional<LaunchScreen>& screen, Clock::time_point now) {
    const std::scoped_lock lock(m_Mutex);
    if (!screen) {
        return;
    }
    m_Screen = *screen;
    if (m_IsHolding) {
        // Only a change from the last held screen is queued. Its time is kept with it, for the
        // once-a-second rule when it is replayed.
        if (m_Held.empty() || m_Held.back().first != *screen) {
            m_Held.emplace_back(*screen, now);
        }
        return;
    }
    // The order matters: EndDownload clears m_Download, so the last progress must get its file
    // count and be shown before that.
    ShowNow(WithDownload(*screen), now);
    EndDownload();
}

void ProgressReport::ShowNow(const LaunchScreen& screen, Clock::time_point now) {
    if (screen == m_Shown) {
        return;
    }
    if (!m_IsTerminal) {
        ShowPlain(screen, now);
        return;
    }
    m_Shown = screen;
    Draw();
}

// A screen without progress text gets no count. Since the count becomes part of the progress, a
// newly arrived file alone makes the screen differ from m_Shown: "1/2" turns into "1/2  3/5
// files".
LaunchScreen ProgressReport::WithDownload(const LaunchScreen& screen) const {
    if (!m_Download || screen.progress.empty()) {
        return screen;
    }
    LaunchScreen counted = screen;
    counted.progress +=
        Platform::Format("  {0}/{1} files", m_Download->files, m_Download->totalFiles);
    return counted;
}

void ProgressReport::BeginPatch() {
    const std::scoped_lock lock(m_Mutex);
    m_IsHolding = true;
    m_Held.clear();
    m_Download.reset();
}

void ProgressReport::BeginDownload(int totalFiles) {
    const std::scoped_lock lock(m_Mutex);
    // Set before the replay, so that held screens with progress already carry a count, such as
    // "0/5 files".
    m_Download = Download{.totalFiles = totalFiles};
    m_IsHolding = false;
    for (const auto& [screen, at] : std::exchange(m_Held, {})) {
        ShowNow(WithDownload(screen), at);
    }
}

// Both values are totals so far, not increments. Nothing is drawn here; the next Show picks them
// up.
void ProgressReport::FileDownloaded(int files, std::int64_t kilobytes) {
    const std::scoped_lock lock(m_Mutex);
    if (m_Download) {
        m_Download->files = files;
        m_Download->kilobytes = kilobytes;
    }
}

void ProgressReport::EndPatch(bool failed) {
    const std::scoped_lock lock(m_Mutex);
    const bool wasHolding = std::exchange(m_IsHolding, false);
    const std::vector<std::pair<LaunchScreen, Clock::time_point>> held = std::exchange(m_Held, {});
    // BeginDownload empties the queue, so screens are left here only when the patch never
    // downloaded. They are shown after a failure; otherwise the last one is merely marked as
    // shown, and Show will not print it when it comes again.
    if (wasHolding && failed) {
        for (const auto& [screen, at] : held) {
            ShowNow(screen, at);
        }
    } else if (!held.empty()) {
        // The screen goes on showing it until the launch's next step reaches it.
        m_Shown = held.back().first;
    }
    // Its last progress reaches the screen within the frame, after the patch's end.
    m_HasDownloadEnded = m_Download.has_value();
    m_HasDownloadFailed = failed;
}

// Acts once for each download that EndPatch has marked as ended. Clearing m_Download also stops
// the counting on later screens.
void ProgressReport::EndDownload() {
    if (!std::exchange(m_HasDownloadEnded, false) || !m_Download) {
        return;
    }
    const Download download = *std::exchange(m_Download, std::nullopt);
    if (m_IsTerminal) {
        // The finished line stays, and what comes next is drawn below it.
        if (m_IsDrawn) {
            Put(m_Out, "\n");
            m_IsDrawn = false;
        }
    } else {
        // Progress that was held back belongs above the line that says how the download ended.
        WritePending();
    }
    constexpr double KilobytesPerMegabyte = 1024;
    Put(m_Out, Platform::Format(m_HasDownloadFailed
                                    ? "The download failed after {0} of {1} files, {2:N1}MB.\n"
                                    : "The download is done: {0} of {1} files, {2:N1}MB.\n",
                                download.files, download.totalFiles,
                                static_cast<double>(download.kilobytes) / KilobytesPerMegabyte));
    std::fflush(m_Out);
    // The screen still shows the download's end, which is not worth a line again.
    m_Shown = m_Screen;
}

// A new step is worth a line at once; progress, which comes many times a second, is not, but the
// last progress before a step is, so that a download that ends within the second shows its end.
void ProgressReport::ShowPlain(const LaunchScreen& screen, Clock::time_point now) {
    if (screen.progress.empty()) {
        WritePending();
        // WritePending may just have moved m_Shown on, so the step is compared with that of the
        // last progress written and is not announced twice.
        if (screen.step != m_Shown.step && !screen.step.empty()) {
            Put(m_Out, screen.step + "\n");
            std::fflush(m_Out);
        }
        m_Shown = screen;
        return;
    }
    // With progress at 0, 0.4, 0.8 and 1 seconds, the first and the last are written; those
    // between only replace one another in m_Pending.
    if (m_LastProgressAt && now - *m_LastProgressAt < 1s) {
        m_Pending = screen;
        return;
    }
    m_LastProgressAt = now;
    m_Pending = screen;
    WritePending();
}

void ProgressReport::WritePending() {
    if (!m_Pending) {
        return;
    }
    const LaunchScreen screen = *std::exchange(m_Pending, std::nullopt);
    m_Shown = screen;
    Put(m_Out,
        Platform::Format("{0}  {1}  {2}%\n", screen.step, screen.progress, Percent(screen.filled)));
    std::fflush(m_Out);
}

// One column is left free, 79 of 80, and no newline is written, so the cursor stays on the line
// that the next EraseLine clears.
void ProgressReport::Draw() {
    // A line that wrapped could not be drawn over.
    Put(m_Out, std::string(EraseLine) + FitProgressLine(m_Shown, TerminalColumns(m_Out) - 1));
    std::fflush(m_Out);
    m_IsDrawn = true;
}

// m_IsDrawn stays true, which tells WriteLine to draw the progress again below its own line.
void ProgressReport::Erase() {
    if (m_IsDrawn) {
        Put(m_Out, EraseLine);
        std::fflush(m_Out);
    }
}

void ProgressReport::WriteLine(std::string_view line, bool isError) {
    const std::scoped_lock lock(m_Mutex);
    Erase();
    std::FILE* file = isError ? m_Err : m_Out;
    Put(file, std::string(line) + "\n");
    // Output and error are separate streams that may share a terminal. Flushing each before the
    // other is written keeps erasing, message and redrawing in order.
    std::fflush(file);
    if (m_IsDrawn) {
        Draw();
    }
}

void ProgressReport::Log(Severity severity, std::string_view message) {
    if (severity == Severity::Error || severity == Severity::Warning) {
        // The lock ends with this block, because WriteLine takes the same mutex and would
        // otherwise deadlock.
        const std::scoped_lock lock(m_Mutex);
        (severity == Severity::Error ? m_LastError : m_LastWarning) = message;
    }
    const std::string_view prefix = severity == Severity::Error     ? "error: "
                                    : severity == Severity::Warning ? "warning: "
                                                                    : "";
    WriteLine(std::string(prefix).append(message), severity != Severity::Log);
}

std::string ProgressReport::LastError() const {
    const std::scoped_lock lock(m_Mutex);
    return m_LastError;
}

std::string ProgressReport::LastWarning() const {
    const std::scoped_lock lock(m_Mutex);
    return m_LastWarning;
}

void ProgressReport::Finish() {
    const std::scoped_lock lock(m_Mutex);
    // A launch that ends inside its patch, stopped or timed out before the patch said whether it
    // downloads, shows where it was, as a patch that failed does.
    if (std::exchange(m_IsHolding, false)) {
        for (const auto& [screen, at] : std::exchange(m_Held, {})) {
            ShowNow(screen, at);
        }
    }
    // Held screens come first, then the download's closing line, then any progress still pending.
    // The newline comes last, as it gives up the drawn line.
    EndDownload();
    WritePending();
    if (m_IsDrawn) {
        Put(m_Out, "\n");
        std::fflush(m_Out);
        m_IsDrawn = false;
    }
}

}  // namespace QL::Player
