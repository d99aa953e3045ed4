#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/stream.h"

/// The field encodings of the framework's binary files (docs/formats.md). A stream that ends inside
/// a field gives Platform::EndOfStreamError, a malformed field FrameworkException.
namespace QL::BinaryExtension {

[[nodiscard]] std::int32_t Read7BitEncodedInt32(Platform::Stream& reader);
[[nodiscard]] std::uint32_t Read7BitEncodedUInt32(Platform::Stream& reader);
[[nodiscard]] std::int64_t Read7BitEncodedInt64(Platform::Stream& reader);
[[nodiscard]] std::uint64_t Read7BitEncodedUInt64(Platform::Stream& reader);

void Write7BitEncodedInt32(Platform::Stream& writer, std::int32_t value);
void Write7BitEncodedUInt32(Platform::Stream& writer, std::uint32_t value);
void Write7BitEncodedInt64(Platform::Stream& writer, std::int64_t value);
void Write7BitEncodedUInt64(Platform::Stream& writer, std::uint64_t value);

[[nodiscard]] std::string ReadEncryptedString(Platform::Stream& reader, ByteView encryptBytes);

/// Refuses more than 255 bytes, and writes nothing then.
void WriteEncryptedString(Platform::Stream& writer, std::string_view value, ByteView encryptBytes);

}  // namespace QL::BinaryExtension
