#pragma once

#include <string>
#include <string_view>

namespace QL::Testing {

/// The last line of what a program wrote, without the line ends after it.
[[nodiscard]] inline std::string LastLine(std::string_view text) {
    while (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    const auto start = text.rfind('\n');
    return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

}  // namespace QL::Testing
