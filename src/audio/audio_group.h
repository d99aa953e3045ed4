#pragma once

#include <string_view>

namespace QL::Audio {

/// The names are those of the mixer's groups and of the players.
enum class AudioGroup { BGM = 0, Effect = 1, Voice = 2 };

/// Empty for a value outside the three.
[[nodiscard]] constexpr std::string_view GroupName(AudioGroup group) {
    switch (group) {
        case AudioGroup::BGM: return "BGM";
        case AudioGroup::Effect: return "Effect";
        case AudioGroup::Voice: return "Voice";
    }
    return {};
}

}  // namespace QL::Audio
