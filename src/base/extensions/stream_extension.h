#pragma once

#include <array>
#include <concepts>

#include "base/utility/converter.h"
#include "platform/runtime/stream.h"

namespace QL::StreamExtension {

template <class T>
concept Int32 = std::same_as<T, std::int32_t> || std::same_as<T, std::uint32_t>;

/// Writes the most significant byte first, and leaves the four bytes in `buffer` too.
void WriteBigEndian(Platform::Stream& stream, Int32 auto value, ByteSpan buffer, int startIndex) {
    Utility::Converter::GetBytesBigEndian(static_cast<std::int32_t>(value), buffer, startIndex);
    stream.Write(buffer.subspan(startIndex, sizeof value));
}

void WriteBigEndian(Platform::Stream& stream, Int32 auto value) {
    std::array<std::uint8_t, sizeof value> buffer = {};
    WriteBigEndian(stream, value, buffer, 0);
}

}  // namespace QL::StreamExtension
