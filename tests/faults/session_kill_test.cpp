#include <csignal>

#include "faults/fault_support.h"
#include "platform/runtime/composite_format.h"
#include "sample/services.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

using Platform::Format;
using Settings = std::map<std::string, std::string>;

const std::string Cdn = FirstCdn + "/Android";

/// "Done" ends a launch of the whole first session: the patch, the guest's login, the music's
/// volume and the game's own loads.
bool IsDone(const PlayerProcess::Finished& launch) {
    return launch.status == 0 && launch.out.find("The launch is done.") != std::string::npos;
}

/// The settings that are not as they were before the session, none, or as it leaves them.
std::string TornSettings(const std::string& data, const Settings& after) {
    const auto held = ReadSettings(data);
    std::string torn;
    for (const auto& [name, value] : held.value_or(Settings())) {
        const auto found = after.find(name);
        if (found == after.end() || found->second != value) {
            torn += Format("the setting {0} is \"{1}\", neither unset nor \"{2}\"\n", name, value,
                           found == after.end() ? "" : found->second);
        }
    }
    return torn;
}

/// What a device forgot of the guests that the service heard from it: each login has to be the
/// same guest's, whichever launch it came from.
std::string ForgottenGuests(const std::vector<Sample::AccountService::GuestLogin>& logins) {
    std::string forgotten;
    for (const auto& login : logins) {
        if (login.account != logins.front().account) {
            forgotten +=
                Format("the guest {0} logged in after {1}, whom the service had heard of\n",
                       login.account, logins.front().account);
        }
    }
    return logins.empty() ? "no guest logged in\n" : forgotten;
}

class SessionKill : public ::testing::Test {
protected:
    /// Where a first session killed at `point`, and the healthy sessions after it, went wrong.
    std::string Sweep(const SweepPoint& point, int index, const Settings& after) {
        // Each device has a service of its own, which hears only its guests.
        Sample::SampleServices services{{.cdnRoot = FirstCdn}};
        const std::string data = directory / Format("device-{0}", index);
        const std::string options =
            Format("inject={0}:signal=SIGKILL:when={1}", point.call, point.ordinal);
        const auto killed =
            LaunchPlayer(data, services.AccountUrl(),
                         FaultInjector(data + point.path, point.call, options), 30, {}, "done");
        std::string faults;
        if (killed.status == 128 + SIGKILL) {
            ++kills;
        } else if (!IsDone(killed)) {
            faults += "the launch that was not killed did not end well\n";
        }
        faults += SettingsDamage(data) + TornSettings(data, after) + RepairFaults(data);

        std::string last;
        bool isDone = false;
        for (int launch = 0; launch < 2 && !isDone; ++launch) {
            const auto healthy = LaunchPlayer(data, services.AccountUrl(), {}, 60, {}, "done");
            isDone = IsDone(healthy);
            last = healthy.out + healthy.err;
        }
        if (!isDone) {
            faults += "two healthy launches did not get done; the last said:\n" + last;
        } else {
            faults += SettingsDamage(data) + SandboxDifferences(data, Cdn);
            if (ReadSettings(data) != after) {
                faults += "the healthy launch left other settings than a session's\n";
            }
        }
        faults += ForgottenGuests(services.Accounts().GuestLogins());
        return faults.empty()
                   ? std::string()
                   : Format("kill at {0} on {1} ({2}):\n{3}killed launch said:\n{4}{5}\n", options,
                            point.path, point.line.substr(0, 160), faults, killed.out, killed.err);
    }

    std::atomic<int> kills = 0;
    TempDirectory directory;
};

TEST_F(SessionKill, AtEveryChangeToTheDiskLeavesTheGuestAndEachSettingOldOrNew) {
    const std::string trace = directory / "clean.trace";
    const std::string clean = directory / "clean";
    Sample::SampleServices services{{.cdnRoot = FirstCdn}};
    const auto session =
        LaunchPlayer(clean, services.AccountUrl(), ChangeTracer(trace), 60, {}, "done");
    ASSERT_TRUE(IsDone(session)) << session.out << session.err;
    ASSERT_EQ(ForgottenGuests(services.Accounts().GuestLogins()), "");
    const auto after = ReadSettings(clean);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->at("MusicVol"), "0.75");
    const std::vector<SweepPoint> points = ChangesOfTheData(trace, clean);
    ASSERT_GT(points.size(), 10U);

    const std::string all = SweepSideBySide(
        points, [&](const SweepPoint& point, int index) { return Sweep(point, index, *after); });
    EXPECT_EQ(all, "") << points.size() << " points";
    // Each point is reached, though a thread may come to its ordinal before the clean run's did.
    EXPECT_GE(kills * 10, static_cast<int>(points.size()) * 9) << kills << " killed";
    std::cout << points.size() << " points swept, " << kills << " launches killed\n";
}

}  // namespace
}  // namespace QL::Testing
