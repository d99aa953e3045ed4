// Runs one launch of a package in this process, as ql-player does at 30 frames a second, and says
// how it went:
//
//     ql-launch-probe <package> <data folder> <account service> <idle frames> <timeout>
//                     [<authorities>]
//
// The launch fails when it is not done within <timeout> seconds. With a PEM file of certificate
// authorities, HTTPS servers may show a certificate of theirs, as with the player's --trust.
//
// It writes "handover <n>", the frames up to and including the one in which the game's
// GameMode_Preload took over, and "idle <share>", the process's CPU time over the wall time of
// that many frames once the launch is done. Then it quits. After those come the frames up to done
// as "frames <n>", how many of them kept the main thread busy for longer than a frame as
// "over <n>", the longest of them in milliseconds as "longest <ms>", and the 99th percentile of the
// wall time between the ends of two frames as "interval99 <ms>". The player's own report goes to
// the standard error. The exit status is the player's, or 1 when the launch did not get that far.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <malloc.h>
#include <nlohmann/json.hpp>

#include "bench/cpu_time.h"
#include "platform/runtime/console.h"
#include "platform/runtime/json.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/application.h"
#include "platform/scene/component.h"
#include "platform/scene/search.h"
#include "player/player.h"

namespace QL::Bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Findings {
    int idleFrames = 0;
    int frames = 0;
    std::optional<int> handover;
    /// When the launch was first seen done, and the CPU time spent until then.
    std::optional<std::pair<Clock::time_point, double>> done;
    int framesSinceDone = 0;
    std::optional<double> idleShare;
    /// Of each frame up to done: the main thread's time since the end of the frame before, and
    /// the wall time.
    std::vector<double> busy;
    std::vector<double> intervals;
    std::optional<std::pair<Clock::time_point, double>> lastEnd;
};

Findings s_Findings;

/// Counts at the end of each frame, after every module and stage has had its update.
class LaunchProbe final : public Platform::Component {
    void OnEndOfFrame() override {
        Findings& findings = s_Findings;
        ++findings.frames;
        if (!findings.done) {
            const Clock::time_point now = Clock::now();
            const double cpu = CpuSeconds();
            if (findings.lastEnd) {
                findings.busy.push_back(cpu - findings.lastEnd->second);
                findings.intervals.push_back(
                    std::chrono::duration<double>(now - findings.lastEnd->first).count());
            }
            findings.lastEnd.emplace(now, cpu);
        }
        if (!findings.handover && Player::CurrentStage().ends_with("GameMode_Preload")) {
            findings.handover = findings.frames;
        }
        // The game's Done step destroys the launch screen.
        if (!findings.done) {
            if (findings.handover && !Platform::FindObjectNamed("LaunchView")) {
                findings.done.emplace(Clock::now(), CpuSeconds(CLOCK_PROCESS_CPUTIME_ID));
            }
        } else if (++findings.framesSinceDone == findings.idleFrames) {
            const std::chrono::duration<double> wall = Clock::now() - findings.done->first;
            findings.idleShare =
                (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - findings.done->second) / wall.count();
            Platform::Application::Quit();
        }
    }
};

QL_REGISTER_TYPE(LaunchProbe);

int Probe(const std::string& packagePath, const std::string& data, const std::string& account,
          int timeoutSeconds, const std::string& trust) {
    Player::Package package = Player::ReadPackage(packagePath);
    Platform::Json scene = Platform::ParseJson(package.launchScene);
    scene.at("objects").push_back(
        {{"name", "Probe"},
         {"components", Platform::Json::array({{{"type", "QL.Bench.LaunchProbe"}}})}});
    package.launchScene = scene.dump();
    std::filesystem::create_directories(data);

    Player::ProgressReport report(stderr, stderr, false);
    Platform::Console::SetSink(
        [&report](Platform::Console::Severity severity, std::string_view message) {
            report.Log(severity, message);
        });
    const Player::Outcome outcome =
        Player::Run({.package = packagePath,
                     .data = std::filesystem::absolute(data).string(),
                     .accountUrl = account,
                     .headless = true,
                     .frameRate = 30,
                     .timeout = timeoutSeconds,
                     .trust = trust.empty() ? std::nullopt : std::optional(trust)},
                    package, report);
    Platform::Console::SetSink({});
    if (!s_Findings.handover || !s_Findings.idleShare) {
        std::fprintf(stderr, "ql-launch-probe: the launch was not %s after %d frames\n",
                     s_Findings.handover ? "done" : "handed over", s_Findings.frames);
        return outcome.status == Player::Success ? Player::Failure : outcome.status;
    }
    std::printf("handover %d\nidle %.4f\n", *s_Findings.handover, *s_Findings.idleShare);
    std::vector<double>& busy = s_Findings.busy;
    std::vector<double>& intervals = s_Findings.intervals;
    const double frameLength = 1.0 / 30;
    std::ranges::sort(busy);
    std::ranges::sort(intervals);
    std::printf("frames %zu\nover %td\nlongest %.2f\ninterval99 %.2f\n", busy.size(),
                busy.end() - std::ranges::upper_bound(busy, frameLength),
                busy.empty() ? 0.0 : busy.back() * 1000,
                intervals.empty() ? 0.0 : intervals[intervals.size() * 99 / 100] * 1000);
    return outcome.status;
}

}  // namespace
}  // namespace QL::Bench

namespace {

/// A positive number, or nothing.
std::optional<int> PositiveOf(std::string_view text) {
    int value = 0;
    const auto [end, problem] = std::from_chars(text.begin(), text.end(), value);
    return problem == std::errc() && end == text.end() && value > 0 ? std::optional(value)
                                                                    : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // One heap for all threads, as ql-player keeps: the launch is to hold what the player's holds.
    mallopt(M_ARENA_MAX, 1);  // NOLINT(concurrency-mt-unsafe): before any other thread
    const bool isUsed = argc == 6 || argc == 7;
    const std::optional<int> idleFrames = isUsed ? PositiveOf(argv[4]) : std::nullopt;
    const std::optional<int> timeout = isUsed ? PositiveOf(argv[5]) : std::nullopt;
    if (!idleFrames || !timeout) {
        std::fprintf(stderr,
                     "usage: ql-launch-probe <package> <data folder> <account service> "
                     "<idle frames> <timeout> [<authorities>]\n");
        return QL::Player::Unusable;
    }
    QL::Bench::s_Findings.idleFrames = *idleFrames;
    try {
        return QL::Bench::Probe(argv[1], argv[2], argv[3], *timeout, argc == 7 ? argv[6] : "");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ql-launch-probe: %s\n", error.what());
        return QL::Player::Unusable;
    }
}
