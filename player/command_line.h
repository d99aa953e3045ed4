#pragma once

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

namespace QL::Player {

/// What the player waits for before it quits by itself.
enum class Until {
    /// The procedure module's current stage is the game's "GameMode_Preload".
    Handover,
    /// The launch has reported its Done step.
    Done,
};

struct Options {
    /// A package folder or zip, as given.
    std::string package;
    /// The persistent data directory, as given.
    std::string data;
    /// Replaces every address of the account service, without a "/" at its end.
    std::optional<std::string> accountUrl;
    /// No window and no sound device; the GPU only draws, unseen, for a screenshot.
    bool headless = false;
    /// Where the last frame is written as a PNG when the player ends.
    std::optional<std::string> screenshot;
    /// Replaces the launch scene's target frame rate; 0 is uncapped.
    std::optional<int> frameRate;
    std::optional<Until> until;
    /// Real seconds.
    std::optional<double> timeout;
    /// A PEM file of certificate authorities that HTTPS and WSS servers may show besides those of
    /// the system, as a test's own.
    std::optional<std::string> trust;
};

/// A command line that the player cannot run with. The message is one line.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Nothing when the command line asks for help, which is then written to `out`. Throws UsageError.
[[nodiscard]] std::optional<Options> ParseCommandLine(int argc, const char* const* argv,
                                                      std::ostream& out);

}  // namespace QL::Player
