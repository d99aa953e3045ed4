#pragma once

#include <string>
#include <string_view>

namespace QL::Platform::Utf8 {

inline constexpr char32_t Replacement = U'\uFFFD';

/// Takes the first character off `text`, which must not be empty. Malformed bytes give Replacement.
[[nodiscard]] char32_t TakeCharacter(std::string_view& text);

/// A surrogate or a value beyond Unicode is appended as Replacement.
void Append(std::string& text, char32_t character);

/// `text` with Replacement in place of every malformed sequence.
[[nodiscard]] std::string Repair(std::string_view text);

}  // namespace QL::Platform::Utf8
