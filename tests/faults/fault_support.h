#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "player/player_process.h"
#include "support/last_line.h"

namespace QL::Testing {

/// The sample's package, its published update, and the update after that.
inline const std::string SamplePackage = QL_SAMPLE_BUILD_PATH "/package";
inline const std::string FirstCdn = QL_SAMPLE_BUILD_PATH "/cdn";
inline const std::string SecondCdn = QL_NEXT_UPDATE_PATH "/cdn";

/// What the game's code says when it has taken over from the package's or the update's.
inline constexpr std::string_view HandedOver = "has taken over the launch.";

/// A launch of ql-player on the device whose data directory is `data`, through `launcher` when
/// that is not empty, with `more` arguments.
[[nodiscard]] PlayerProcess::Finished LaunchPlayer(const std::string& data,
                                                   const std::string& accountUrl,
                                                   const std::vector<std::string>& launcher = {},
                                                   int timeoutSeconds = 60,
                                                   const std::vector<std::string>& more = {});

/// Whether the launch handed over, and said so, with a status of 0.
[[nodiscard]] bool HandedOverWell(const PlayerProcess::Finished& launch);

/// What a failed launch has to do: give a reason, and report no success. Empty when it did.
[[nodiscard]] std::string FailureFaults(const PlayerProcess::Finished& launch);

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

}  // namespace QL::Testing
