#pragma once

#include <cstdint>

#include "base/utility/crc32.h"
#include "platform/runtime/stream.h"

/// CRC-32 as manifests store it: the same bits in a signed integer. Any thread may call.
namespace QL::Utility::Verifier {

[[nodiscard]] std::int32_t GetCrc32(ByteView bytes);
[[nodiscard]] std::int32_t GetCrc32(ByteView bytes, int offset, int length);

/// From the stream's position to its end, where the stream is left.
[[nodiscard]] std::int32_t GetCrc32(Platform::Stream& stream);

/// The same, as if the first `length` of those bytes were masked with `code`; a negative `length`
/// stands for all of them.
[[nodiscard]] std::int32_t GetCrc32(Platform::Stream& stream, ByteView code, int length);

/// The most significant byte first.
[[nodiscard]] Bytes GetCrc32Bytes(std::int32_t crc32);
void GetCrc32Bytes(std::int32_t crc32, ByteSpan bytes, int offset = 0);

}  // namespace QL::Utility::Verifier
