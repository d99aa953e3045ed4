#pragma once

#include <string>

#include "platform/runtime/stream.h"

/// Any thread may call.
namespace QL::Platform {

enum class DigestKind { Md5, Sha1 };

[[nodiscard]] Bytes Digest(DigestKind kind, ByteView bytes);

/// Of what lies between the stream's position and its end.
[[nodiscard]] Bytes Digest(DigestKind kind, Stream& stream);

/// Two lower-case hexadecimal digits for each byte.
[[nodiscard]] std::string ToHex(ByteView bytes);

}  // namespace QL::Platform
