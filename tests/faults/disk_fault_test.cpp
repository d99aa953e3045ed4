/*
 * Sweeps the points at which a patch changes the data directory, and makes the call at each of
 * them fail. The test body first patches a healthy device under a tracer, checks the outcome and
 * reads the points from the trace. Sweep then takes one point, on a device copy of its own,
 * launches with the fault injected there and checks that later launches recover. Several sweeps
 * run side by side and add to one atomic count of killed launches, which the test compares with
 * the number of points at the end.
 */
#include <filesystem>

#include "faults/fault_support.h"
#include "platform/runtime/composite_format.h"
#include "sample/services.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

namespace fs = std::filesystem;
using Platform::Format;

// First patches a device without a data directory to FirstCdn; Second patches one that already
// holds FirstCdn's update to SecondCdn.
enum class Patch { First, Second };
enum class Fault { Kill, NoSpace, InputOutput };

// The action part of a strace injection: the signal ends the player at the call, an error is what
// the call returns.
std::string_view Name(Fault fault) {
    return fault == Fault::Kill      ? "signal=SIGKILL"
           : fault == Fault::NoSpace ? "error=ENOSPC"
                                     : "error=EIO";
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
        // The first patch has no start directory, so the returned path names nothing yet and the
        // launch begins without data.
        if (fs::exists(start)) {
            fs::copy(start, data, fs::copy_options::recursive);
        }
        return data;
    }

    /// Where a launch under the fault at `point`, and the healthy launches after it, went wrong.
    std::string Sweep(const SweepPoint& point, int index) {
        const std::string data = Device(Format("device-{0}", index));
        // For the second rename of a path under NoSpace this gives
        // inject=rename:error=ENOSPC:when=2.
        const std::string options = Format("inject={0}:{1}:when={2}", point.call,
                                           Name(std::get<1>(GetParam())), point.ordinal);
        // A launch that has failed waits for the player to retry, until the time runs out.
        const auto faulty = LaunchPlayer(data, services.AccountUrl(),
                                         FaultInjector(data + point.path, point.call, options), 4);
        std::string faults;
        // A killed launch, status 137 for signal 9, had no chance to explain itself, so its output
        // is not judged.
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
        faults += SettingsDamage(data) + RepairFaults(data);
        // The healthy launches come last: they may complete the patch, and the repair launch has
        // to start from what the fault left behind.
        faults += HealthyLaunchFaults(data, services.AccountUrl(), Cdn());
        return faults.empty()
                   ? std::string()
                   : Format("{0} on {1} ({2}):\n{3}faulty launch said:\n{4}{5}\n", options,
                            point.path, point.line.substr(0, 160), faults, faulty.out, faulty.err);
    }

    // Atomic because Sweep adds to it from several worker threads.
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
    const auto launch = LaunchPlayer(clean, services.AccountUrl(), ChangeTracer(trace));
    ASSERT_TRUE(HandedOverWell(launch)) << launch.out << launch.err;
    ASSERT_EQ(SandboxDifferences(clean, Cdn()), "");
    const std::vector<SweepPoint> points = ChangesOfTheData(trace, clean);
    // A trace without points would let the sweep pass with nothing tried, so at least 11 are
    // demanded.
    ASSERT_GT(points.size(), 10U);

    const std::string all = SweepSideBySide(
        points, [this](const SweepPoint& point, int index) { return Sweep(point, index); });
    EXPECT_EQ(all, "") << points.size() << " points";
    // Each point is reached, though a thread may come to its ordinal before the clean run's did.
    if (std::get<1>(GetParam()) == Fault::Kill) {
        // Nine in ten are enough: of 50 points, 45 killed pass, as 450 >= 450, and 44 do not.
        EXPECT_GE(killed * 10, static_cast<int>(points.size()) * 9) << killed << " killed";
    }
    std::cout << points.size() << " points swept, " << killed << " launches killed\n";
}

// Builds names such as SecondPatchNoSpace, which have to differ from one another for GoogleTest.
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
