#pragma once

#include <optional>
#include <string_view>

namespace QL::StringExtension {

/// The next line from `position` that is not empty, as a view of `text`, with `position` moved past
/// its line break. Nothing at the end, or for a position outside the text.
[[nodiscard]] std::optional<std::string_view> ReadLine(std::string_view text, int& position);

}  // namespace QL::StringExtension
