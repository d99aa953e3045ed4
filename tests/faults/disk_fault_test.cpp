#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <set>

#include "faults/fault_support.h"
#include "platform/runtime/composite_format.h"
#include "sample/services.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;
using Platform::Format;

/// Every call that can change a file or a folder.
const std::vector<std::string> ChangingCalls = {
    "openat",   "open",    "creat",     "write",     "pwrite64",       "writev",   "pwritev",
    "pwritev2", "rename",  "renameat",  "renameat2", "unlink",         "unlinkat", "ftruncate",
    "truncate", "fsync",   "fdatasync", "mkdir",     "mkdirat",        "rmdir",    "link",
    "linkat",   "symlink", "symlinkat", "fallocate", "sync_file_range"};

enum class Patch { First, Second };
enum class Fault { Kill, NoSpace, InputOutput };

std::string_view Name(Fault fault) {
    return fault == Fault::Kill      ? "signal=SIGKILL"
           : fault == Fault::NoSpace ? "error=ENOSPC"
                                     : "error=EIO";
}

/// One point of a sweep: the `ordinal`th call of `call` on the file or folder `path`, relative to
/// the data directory, in a thread, counted as the tracer counts: in each thread on its own, and
/// only the calls that name that path, by name or by descriptor.
struct Point {
    std::string call;
    std::string path;
    int ordinal = 0;
    /// The clean run's line, to say where the point is.
    std::string line;
};

/// The calls that changed the data directory in a traced launch, with the first path that each
/// names inside it. Opens that only read change nothing.
std::vector<Point> ChangesOfTheData(const std::string& trace, const std::string& data) {
    static const std::regex entry(R"(^(\d+) +([a-z0-9_]+)\((.*)$)");
    // A path as a text, or as the target of a descriptor.
    static const std::regex named(R"~("(/[^"]*)"|\d+<([^>]*)>)~");
    static const std::regex writing("O_WRONLY|O_RDWR|O_CREAT");
    std::map<std::tuple<std::string, std::string, std::string>, int> counts;
    std::set<std::tuple<std::string, std::string, int>> swept;
    std::vector<Point> points;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, entry)) {
            continue;
        }
        const std::string call = match[2];
        const std::string arguments = match[3];
        if (call.starts_with("open") && !std::regex_search(arguments, writing)) {
            continue;
        }
        for (std::sregex_iterator path(arguments.begin(), arguments.end(), named), end; path != end;
             ++path) {
            const std::string found = (*path)[1].matched ? (*path)[1] : (*path)[2];
            if (found == data || found.starts_with(data + "/")) {
                const std::string relative = found.substr(data.size());
                const int ordinal = ++counts[{match[1], call, relative}];
                if (swept.insert({call, relative, ordinal}).second) {
                    points.push_back({call, relative, ordinal, line});
                }
                break;
            }
        }
    }
    return points;
}

std::vector<std::string> Tracer(const std::string& output, const std::string& calls) {
    return {"strace", "-f", "-qq", "-y", "-o", output, "-e", "trace=" + calls};
}

/// Only the calls that name `path` are traced, counted and faulted.
std::vector<std::string> Injector(const std::string& path, const std::string& call,
                                  const std::string& injection) {
    return {"strace", "-f", "-qq",           "-o", "/dev/null", "-P",
            path,     "-e", "trace=" + call, "-e", injection};
}

std::string CallList() {
    std::string list;
    for (const std::string& call : ChangingCalls) {
        list += (list.empty() ? "" : ",") + call;
    }
    return list;
}

/// A device with the sample's package, and a CDN whose manifest it patches to.
class DiskSweep : public ::testing::TestWithParam<std::tuple<Patch, Fault>> {
protected:
    void SetUp() override {
        if (std::get<0>(GetParam()) == Patch::Second) {
            const auto first = LaunchPlayer(start, older.AccountUrl());
            ASSERT_TRUE(HandedOverWell(first)) << first.out << first.err;
            ASSERT_EQ(SandboxDifferences(start, FirstCdn + "/Android"), "");
        }
    }

    [[nodiscard]] std::string Cdn() const {
        return (std::get<0>(GetParam()) == Patch::First ? FirstCdn : SecondCdn) + "/Android";
    }

    /// A new data directory, as the device had it before the patch.
    [[nodiscard]] std::string Device(const std::string& name) const {
        const std::string data = directory / name;
        if (fs::exists(start)) {
            fs::copy(start, data, fs::copy_options::recursive);
        }
        return data;
    }

    /// Where a launch under the fault at `point`, and the healthy launches after it, went wrong.
    std::string Sweep(const Point& point, int index) {
        const std::string data = Device(Format("device-{0}", index));
        const std::string options = Format("inject={0}:{1}:when={2}", point.call,
                                           Name(std::get<1>(GetParam())), point.ordinal);
        // A launch that has failed waits for the player to retry, until the time runs out.
        const auto faulty = LaunchPlayer(data, services.AccountUrl(),
                                         Injector(data + point.path, point.call, options), 4);
        std::string faults;
        if (faulty.status == 128 + SIGKILL) {
            ++killed;
        } else if (HandedOverWell(faulty)) {
            // A warning of the launch that went on names what the disk said.
            const char* said = std::get<1>(GetParam()) == Fault::NoSpace ? "No space left on device"
                                                                         : "Input/output error";
            if (faulty.err.find("warning:") != std::string::npos &&
                faulty.err.find(said) == std::string::npos) {
                faults += Format("it warned without saying \"{0}\"\n", said);
            }
        } else {
            faults += FailureFaults(faulty);
        }
        faults += SettingsDamage(data);
        faults += HealthyLaunchFaults(data, services.AccountUrl(), Cdn());
        return faults.empty()
                   ? std::string()
                   : Format("{0} on {1} ({2}):\n{3}faulty launch said:\n{4}{5}\n", options,
                            point.path, point.line.substr(0, 160), faults, faulty.out, faulty.err);
    }

    std::atomic<int> killed = 0;
    TempDirectory directory;
    const std::string start = directory / "start";
    Sample::SampleServices older{{.cdnRoot = FirstCdn}};
    Sample::SampleServices services{
        {.cdnRoot = std::get<0>(GetParam()) == Patch::First ? FirstCdn : SecondCdn}};
};

TEST_P(DiskSweep, EveryChangeToTheDiskCanFailAndTheNextLaunchesHandOverWithThePublishedBytes) {
    const std::string trace = directory / "clean.trace";
    const std::string clean = Device("clean");
    const auto launch = LaunchPlayer(clean, services.AccountUrl(), Tracer(trace, CallList()));
    ASSERT_TRUE(HandedOverWell(launch)) << launch.out << launch.err;
    ASSERT_EQ(SandboxDifferences(clean, Cdn()), "");
    const std::vector<Point> points = ChangesOfTheData(trace, clean);
    ASSERT_GT(points.size(), 10U);

    // Side by side, a few at a time: each launch waits mostly on its tracer.
    std::vector<std::string> failures(points.size());
    std::atomic<std::size_t> next = 0;
    constexpr int Workers = 6;
    std::vector<std::future<void>> workers;
    workers.reserve(Workers);
    for (int worker = 0; worker < Workers; ++worker) {
        workers.push_back(std::async(std::launch::async, [&] {
            for (std::size_t i = next++; i < points.size(); i = next++) {
                failures[i] = Sweep(points[i], static_cast<int>(i));
            }
        }));
    }
    for (auto& worker : workers) {
        worker.get();
    }
    std::string all;
    for (const std::string& failure : failures) {
        all += failure;
    }
    EXPECT_EQ(all, "") << points.size() << " points";
    // Each point is reached, though a thread may come to its ordinal before the clean run's did.
    if (std::get<1>(GetParam()) == Fault::Kill) {
        EXPECT_GE(killed * 10, static_cast<int>(points.size()) * 9) << killed << " killed";
    }
    std::cout << points.size() << " points swept, " << killed << " launches killed\n";
}

std::string SweepName(const ::testing::TestParamInfo<DiskSweep::ParamType>& sweep) {
    const Fault fault = std::get<1>(sweep.param);
    return std::string(std::get<0>(sweep.param) == Patch::First ? "FirstPatch" : "SecondPatch") +
           (fault == Fault::Kill      ? "Killed"
            : fault == Fault::NoSpace ? "NoSpace"
                                      : "IoError");
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskSweep,
                         ::testing::Combine(::testing::Values(Patch::First, Patch::Second),
                                            ::testing::Values(Fault::Kill, Fault::NoSpace,
                                                              Fault::InputOutput)),
                         SweepName);

}  // namespace
}  // namespace QL::Testing
