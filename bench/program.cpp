/*
 * Spawns a program, waits for it to end and returns its exit status, output and error, with its
 * peak memory on request. LaunchToDone and ProbeLaunch build command lines and hand them to
 * RunProgram, which does the work. Results pass through files in the caller's directory and are
 * read back before RunProgram returns, so successive runs can share a directory but simultaneous
 * ones would overwrite each other.
 */
#include "program.h"

#include <cstdlib>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/runtime/file_stream.h"

extern char** environ;

namespace QL::Bench {

namespace {

const std::string SamplePackage = QL_SAMPLE_BUILD_PATH "/package";

// A file that can't be read gives an empty string, the same as an empty file.
std::string TextOf(const std::string& path) {
    const auto bytes = Platform::ReadFile(path);
    return bytes ? std::string(AsText(*bytes)) : std::string();
}

}  // namespace

Finished RunProgram(const std::filesystem::path& directory, std::vector<std::string> words,
                    bool measurePeak) {
    const std::string peak = directory / "peak";
    if (measurePeak) {
        // `--` ends the options of `time`, so that it reads none of the measured program's words
        // as its own.
        words.insert(words.begin(), {"time", "-f", "%M", "-o", peak, "--"});
    }
    const std::string out = directory / "out";
    const std::string err = directory / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // With files instead of pipes, the child can't block on a full pipe while this process sits in
    // waitpid.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // The pointers lead into `words`, which must stay unchanged until the spawn.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    Finished finished;
    pid_t process = 0;
    const int failure = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failure == 0 && waitpid(process, &status, 0) == process && WIFEXITED(status)) {
        finished.status = WEXITSTATUS(status);
    }
    finished.out = TextOf(out);
    finished.err = TextOf(err);
    if (measurePeak) {
        // GNU time's %M is in KiB: 51200 gives 50 MiB. A missing file gives 0.
        finished.peakMiB = std::strtod(TextOf(peak).c_str(), nullptr) / 1024;
    }
    return finished;
}

Finished LaunchToDone(const std::filesystem::path& directory, const std::string& data,
                      const std::string& accountUrl, int timeoutSeconds, bool measurePeak) {
    // RunProgram waits without a limit, so the player's own --timeout is what bounds the run.
    return RunProgram(directory,
                      {QL_PLAYER_PATH, "--package", SamplePackage, "--data", data, "--account-url",
                       accountUrl, "--headless", "--until", "done", "--timeout",
                       std::to_string(timeoutSeconds), "--frame-rate", "0"},
                      measurePeak);
}

Finished ProbeLaunch(const std::filesystem::path& directory, const std::string& data,
                     const std::string& accountUrl, const ProbeSettings& settings) {
    std::vector<std::string> words = {QL_LAUNCH_PROBE_PATH,
                                      SamplePackage,
                                      data,
                                      accountUrl,
                                      std::to_string(settings.idleFrames),
                                      std::to_string(settings.timeoutSeconds)};
    if (!settings.trust.empty()) {
        words.push_back(settings.trust);
    }
    // A profiler, as in "heaptrack" or "perf record -g": the words go in front of the probe's.
    const char* wrapper = std::getenv("QL_BENCH_PROBE_WRAPPER");  // NOLINT(concurrency-mt-unsafe)
    if (wrapper != nullptr && *wrapper != '\0') {
        std::istringstream wrapping(wrapper);
        std::vector<std::string> front;
        // Splits at whitespace alone, with no regard for quotes: "perf record -g" becomes three
        // words. When the peak is measured too, RunProgram puts `time` in front of these.
        for (std::string word; wrapping >> word;) {
            front.push_back(word);
        }
        words.insert(words.begin(), front.begin(), front.end());
    }
    return RunProgram(directory, std::move(words), settings.measurePeak);
}

std::map<std::string, double> ProbeFigures(const std::string& out) {
    std::istringstream lines(out);
    std::map<std::string, double> figures;
    std::string name;
    double value = 0;
    // Reads pairs such as "frames 3" until one doesn't parse, and keeps those before it. A
    // repeated name keeps its last value.
    while (lines >> name >> value) {
        figures[name] = value;
    }
    return figures;
}

}  // namespace QL::Bench
