#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/json.h"
#include "player/player_process.h"
#include "support/http_server.h"
#include "support/last_line.h"

namespace QL::Testing {

/// The sample's package, its published update, and the update after that.
inline const std::string SamplePackage = QL_SAMPLE_BUILD_PATH "/package";
inline const std::string FirstCdn = QL_SAMPLE_BUILD_PATH "/cdn";
inline const std::string SecondCdn = QL_NEXT_UPDATE_PATH "/cdn";
/// That update with code that sends to its game server without end in place of the game's.
inline const std::string SendingCdn = QL_SENDING_UPDATE_PATH "/cdn";

/// What the game's code says when it has taken over from the package's or the update's.
inline constexpr std::string_view HandedOver = "has taken over the launch.";

/// A launch of ql-player on the device whose data directory is `data`, through `launcher` when
/// that is not empty, with `more` arguments, until the goal `until` of its --until.
[[nodiscard]] PlayerProcess::Finished LaunchPlayer(const std::string& data,
                                                   const std::string& accountUrl,
                                                   const std::vector<std::string>& launcher = {},
                                                   int timeoutSeconds = 60,
                                                   const std::vector<std::string>& more = {},
                                                   const std::string& until = "handover");

/// Whether the launch handed over, and said so, with a status of 0.
[[nodiscard]] bool HandedOverWell(const PlayerProcess::Finished& launch);

/// What a failed launch has to do: give a reason, and report no success. Empty when it did.
[[nodiscard]] std::string FailureFaults(const PlayerProcess::Finished& launch);

/// What the launch on `data` did wrong whose patch fails, against a CDN that refuses every
/// connection: it has to show its launch screen, and then, when its repair button is pressed, the
/// repair panel. Empty when it did.
[[nodiscard]] std::string RepairFaults(const std::string& data);

/// What the healthy launches after a faulty one on `data` did wrong: one of two has to hand over,
/// and the sandbox then has to be what the CDN's platform folder `cdn` publishes, and the settings
/// whole. Empty when they are.
[[nodiscard]] std::string HealthyLaunchFaults(const std::string& data,
                                              const std::string& accountUrl,
                                              const std::filesystem::path& cdn);

/// What differs between the sandbox of `data` and what the CDN's platform folder `cdn` publishes,
/// one line each: the manifest, every prerequisite of the device's language that the package
/// lacks, as a loose file or as an entry of its container, and nothing more. Empty when they
/// agree.
[[nodiscard]] std::string SandboxDifferences(const std::filesystem::path& data,
                                             const std::filesystem::path& cdn);

/// Empty when PlayerSetting.dat is missing or whole: its frame, its count, and entries that end
/// where the file ends, sorted by name; and so for Preferences.dat.
[[nodiscard]] std::string SettingsDamage(const std::filesystem::path& data);

/// What PlayerSetting.dat holds, by name; nothing when it is missing or not whole.
[[nodiscard]] std::optional<std::map<std::string, std::string>> ReadSettings(
    const std::filesystem::path& data);

/// One point of a sweep: the `ordinal`th call of `call` on the file or folder `path`, relative to
/// the data directory, in a thread, counted as the tracer counts: in each thread on its own, and
/// only the calls that name that path, by name or by descriptor.
struct SweepPoint {
    std::string call;
    std::string path;
    int ordinal = 0;
    /// The clean run's line, to say where the point is.
    std::string line;
};

/// strace, writing each call of a launch that can change a file or a folder to `output`.
[[nodiscard]] std::vector<std::string> ChangeTracer(const std::string& output);

/// The calls that changed the data directory `data` in the trace that ChangeTracer wrote, with
/// the first path that each names inside it. Opens that only read change nothing.
[[nodiscard]] std::vector<SweepPoint> ChangesOfTheData(const std::string& trace,
                                                       const std::string& data);

/// strace, with the strace injection `injection` ("inject=...") into the calls `call` that
/// name `path`, which alone are traced and counted.
[[nodiscard]] std::vector<std::string> FaultInjector(const std::string& path,
                                                     const std::string& call,
                                                     const std::string& injection);

/// `sweep` of every point, a few side by side since each launch waits mostly on its tracer, given
/// the point and its index. What they return, in the order of the points.
[[nodiscard]] std::string SweepSideBySide(
    const std::vector<SweepPoint>& points,
    const std::function<std::string(const SweepPoint& point, int index)>& sweep);

/// The sample's account service behind a front that answers as the service does, each answer that
/// is JSON given to `rewrite` first. The start-up information names the front as the host of every
/// later request, so that it sees those too.
class AccountFront {
public:
    /// The text of the answer to `path`, from the service's. Called on the server's threads.
    using Rewrite = std::function<std::string(const std::string& path, Platform::Json answer)>;

    AccountFront(std::string behind, Rewrite rewrite);

    [[nodiscard]] std::string Url() const { return m_Server.Url(); }

private:
    void Serve(HttpCall& call);

    const std::string m_Behind;
    const Rewrite m_Rewrite;
    /// Known once the server is, which may already be serving.
    std::promise<std::string> m_Url;
    const std::shared_future<std::string> m_Address = m_Url.get_future().share();
    HttpServer m_Server;
};

}  // namespace QL::Testing
