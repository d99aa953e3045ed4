#pragma once

#include <string>

#include "player/command_line.h"
#include "player/package.h"
#include "player/progress_report.h"

/// The host that stands in for the engine: it plugs the desktop's services into the platform,
/// loads a package's launch scene and runs the frame loop.
namespace QL::Player {

/// The exit statuses that scripts rely on.
enum ExitStatus : int {
    Success = 0,
    /// The goal of --until was not reached: a time-out, or a quit before it. Or the settings or
    /// the preferences could not be saved.
    Failure = 1,
    /// The command line or the package is at fault.
    Unusable = 2,
};

struct Outcome {
    int status = Success;
    /// The game asked to be started afresh, which only a new process can do.
    bool restart = false;
};

/// The full type name of the procedure module's current stage; empty before the first and after
/// the last. Main thread.
[[nodiscard]] std::string CurrentStage();

/// Fills the platform's environment and the publishing settings, installs the services, loads the
/// launch scene and runs frames until the application quits; then saves the preferences. What
/// could not be saved is its last line on the standard error. SIGINT and SIGTERM quit the
/// application, and give the status 128 plus their number. Main thread, once in a process. Throws
/// PackageError when the launch scene is unusable; no frame has run then.
[[nodiscard]] Outcome Run(const Options& options, const Package& package, ProgressReport& report);

/// The whole program: the command line, the data directory and the package; a log console on the
/// terminal; then Run. Writes its own failures to the standard error, as one line each.
[[nodiscard]] Outcome Main(int argc, const char* const* argv);

}  // namespace QL::Player
