/*
 * Cuts a text into lines, one per call, with the caller's position as the only state.
 */
#include "base/extensions/string_extension.h"

#include <algorithm>

namespace QL::StringExtension {

std::optional<std::string_view> ReadLine(std::string_view text, int& position) {
    if (position < 0 || position >= std::ssize(text)) {
        return std::nullopt;
    }
    constexpr std::string_view Breaks = "\r\n";
    const std::size_t start = std::min(text.find_first_not_of(Breaks, position), text.size());
    const std::size_t end = std::min(text.find_first_of(Breaks, start), text.size());
    // For "ab\r\ncd" from 0, end is 2 and position becomes 4; without a closing break, the clamp
    // below stops at the size.
    const std::size_t breakLength = text.substr(end).starts_with(Breaks) ? 2 : 1;
    position = static_cast<int>(std::min(end + breakLength, text.size()));
    return start < end ? std::optional(text.substr(start, end - start)) : std::nullopt;
}

}  // namespace QL::StringExtension
