#pragma once

#include <optional>
#include <string>

namespace QL::Player {

/// What the launch screen shows: the step text, the progress text, and how much of the progress bar
/// is filled, from 0 to 1.
struct LaunchScreen {
    std::string step;
    std::string progress;
    float filled = 0;

    bool operator==(const LaunchScreen&) const = default;
};

/// Read off the launch screen's content, "LaunchContent(Clone)". Nothing while it is not there or
/// is hidden. Main thread only.
[[nodiscard]] std::optional<LaunchScreen> ReadLaunchScreen();

}  // namespace QL::Player
