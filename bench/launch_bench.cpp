#include <string>

#include "program.h"
#include "sample/services.h"
#include "support/last_line.h"
#include "support/temp_directory.h"
#include "targets.h"

namespace QL::Bench {
namespace {

/// A launch with nothing to patch: the sample's package launches again, at 30 frames a second, on
/// a device that a first launch has brought up to date. Counts the frames up to the hand-over to
/// the game, and the share of a CPU that the process takes in the 90 frames after the launch is
/// done, in which nothing is left to do. Each launch runs in a process of its own, as a launch has
/// the process to itself.
void LaunchWithNothingToPatch(benchmark::State& state) {
    const Testing::TempDirectory directory;
    const Sample::SampleServices services({.cdnRoot = QL_SAMPLE_BUILD_PATH "/cdn"});
    const std::string data = directory / "data";
    const Finished first = LaunchToDone(directory.Path(), data, services.AccountUrl(), 60);
    if (first.status != 0) {
        state.SkipWithError(("The first launch failed: " + Testing::LastLine(first.err)).c_str());
        return;
    }

    Finished probe;
    for ([[maybe_unused]] auto iteration : state) {
        probe = ProbeLaunch(directory.Path(), data, services.AccountUrl(), {.idleFrames = 90});
    }
    auto figures = ProbeFigures(probe.out);
    if (probe.status != 0 || !figures.contains("handover") || !figures.contains("idle")) {
        state.SkipWithError(("The launch failed: " + Testing::LastLine(probe.err)).c_str());
        return;
    }
    state.counters["handover frames"] = figures["handover"];
    state.counters["idle CPU share"] = figures["idle"];
}

BENCHMARK(LaunchWithNothingToPatch)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

constexpr const char* Launch = "LaunchWithNothingToPatch/iterations:1/repeats:1";

[[maybe_unused]] const Target Targets[] = {
    Target::AtMost(Launch, "handover frames", 25),
    // A frame loop that spins would take a whole CPU.
    Target::AtMost(Launch, "idle CPU share", 0.05),
};

}  // namespace
}  // namespace QL::Bench
