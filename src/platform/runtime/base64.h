#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/bytes.h"

/// Base64 as in RFC 4648, with "=" filling the last group. Any thread may call.
namespace QL::Platform {

[[nodiscard]] std::string ToBase64(ByteView bytes);

/// White space is passed over. Nothing for a malformed text.
[[nodiscard]] std::optional<Bytes> FromBase64(std::string_view text);

}  // namespace QL::Platform
