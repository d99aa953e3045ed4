#pragma once

#include <string>
#include <string_view>

#include "platform/runtime/stream.h"

// Digests in lower-case hexadecimal. A stream is read from its position to its end. A file that
// cannot be read is logged, and gives an empty text.

namespace VARO::MD5 {

/// Two digits for each byte.
[[nodiscard]] std::string ToString(QL::ByteView bytes);

[[nodiscard]] std::string BytesMD5(QL::ByteView bytes);
[[nodiscard]] std::string StringMD5(std::string_view text);
[[nodiscard]] std::string StreamMD5(QL::Platform::Stream& stream);
[[nodiscard]] std::string FileMD5(const std::string& path);

}  // namespace VARO::MD5

namespace VARO::SHA1 {

using MD5::ToString;

[[nodiscard]] std::string BytesSHA1(QL::ByteView bytes);
[[nodiscard]] std::string StringSHA1(std::string_view text);
[[nodiscard]] std::string StreamSHA1(QL::Platform::Stream& stream);
[[nodiscard]] std::string FileSHA1(const std::string& path);

}  // namespace VARO::SHA1
