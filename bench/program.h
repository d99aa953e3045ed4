#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

/// Programs that the benchmarks run to their end, each in a process of its own, as a launch has
/// the process to itself. Called from the benchmarks' thread.
namespace QL::Bench {

struct Finished {
    /// The exit status, or -1 when the program could not be run or did not exit.
    int status = -1;
    /// The process's peak resident memory, when it was measured.
    double peakMiB = 0;
    std::string out;
    std::string err;
};

/// Runs a program, found on the path unless its name is a path, with its output and error kept in
/// `directory`. With `measurePeak` it runs under GNU time, which forks it from a process of its
/// own: a process that this one spawned itself would count this one's memory as its own peak.
[[nodiscard]] Finished RunProgram(const std::filesystem::path& directory,
                                  std::vector<std::string> words, bool measurePeak = false);

/// ql-player on the sample's package and the device `data`, headless and with no wait between
/// frames, up to done.
[[nodiscard]] Finished LaunchToDone(const std::filesystem::path& directory, const std::string& data,
                                    const std::string& accountUrl, int timeoutSeconds,
                                    bool measurePeak = false);

struct ProbeSettings {
    /// Frames that the probe runs once the launch is done.
    int idleFrames = 1;
    /// A PEM file of certificate authorities that HTTPS servers may show a certificate of.
    std::string trust;
    /// Of the launch, to done.
    int timeoutSeconds = 60;
    bool measurePeak = false;
};

/// ql-launch-probe on the sample's package and the device `data`.
[[nodiscard]] Finished ProbeLaunch(const std::filesystem::path& directory, const std::string& data,
                                   const std::string& accountUrl, const ProbeSettings& settings);

/// The probe's figures, by name. Empty when it wrote none.
[[nodiscard]] std::map<std::string, double> ProbeFigures(const std::string& out);

}  // namespace QL::Bench
