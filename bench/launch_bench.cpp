#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/runtime/file_stream.h"
#include "sample/services.h"
#include "support/temp_directory.h"
#include "targets.h"

extern char** environ;

namespace QL::Bench {
namespace {

struct Finished {
    /// The exit status, or -1 when the program could not be run or did not exit.
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs a program to its end, its output and error kept in `directory`.
Finished RunProgram(const Testing::TempDirectory& directory, std::vector<std::string> words) {
    const std::string out = directory / "out";
    const std::string err = directory / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t process = 0;
    const int failure = posix_spawn(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Finished finished;
    int status = 0;
    if (failure == 0 && waitpid(process, &status, 0) == process && WIFEXITED(status)) {
        finished.status = WEXITSTATUS(status);
    }
    const auto text = [](const std::string& path) {
        const auto bytes = Platform::ReadFile(path);
        return bytes ? std::string(AsText(*bytes)) : std::string();
    };
    finished.out = text(out);
    finished.err = text(err);
    return finished;
}

std::string LastLine(std::string text) {
    while (text.ends_with('\n')) {
        text.pop_back();
    }
    return text.substr(text.find_last_of('\n') + 1);
}

/// A launch with nothing to patch: the sample's package launches again, at 30 frames a second, on
/// a device that a first launch has brought up to date. Counts the frames up to the hand-over to
/// the game, and the share of a CPU that the process takes in the 90 frames after the launch is
/// done, in which nothing is left to do. Each launch runs in a process of its own, as a launch has
/// the process to itself.
void LaunchWithNothingToPatch(benchmark::State& state) {
    const Testing::TempDirectory directory;
    const Sample::SampleServices services({.cdnRoot = QL_SAMPLE_BUILD_PATH "/cdn"});
    const std::string package = QL_SAMPLE_BUILD_PATH "/package";
    const std::string data = directory / "data";
    const Finished first =
        RunProgram(directory, {QL_PLAYER_PATH, "--package", package, "--data", data,
                               "--account-url", services.AccountUrl(), "--headless", "--until",
                               "done", "--timeout", "60", "--frame-rate", "0"});
    if (first.status != 0) {
        state.SkipWithError(("The first launch failed: " + LastLine(first.err)).c_str());
        return;
    }

    Finished probe;
    for ([[maybe_unused]] auto iteration : state) {
        probe = RunProgram(directory,
                           {QL_LAUNCH_PROBE_PATH, package, data, services.AccountUrl(), "90"});
    }
    std::istringstream findings(probe.out);
    std::string handover;
    std::string idle;
    double frames = 0;
    double share = 0;
    if (probe.status != 0 || !(findings >> handover >> frames >> idle >> share) ||
        handover != "handover" || idle != "idle") {
        state.SkipWithError(("The launch failed: " + LastLine(probe.err)).c_str());
        return;
    }
    state.counters["handover frames"] = frames;
    state.counters["idle CPU share"] = share;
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
