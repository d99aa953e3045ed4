/*
 * Reads and writes integers of variable length and short XORed strings on a stream. An integer
 * goes out in groups of 7 bits, lowest first, and the signed forms pass through the unsigned ones.
 * A string is one plain length byte followed by its XORed bytes.
 */
#include "base/serialization/binary_extension.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/utility/converter.h"
#include "base/utility/encryption.h"
#include "base/utility/text.h"

namespace QL::BinaryExtension {
namespace {

using Platform::Stream;

constexpr std::uint8_t MoreFollows = 0x80;
constexpr std::size_t MaxStringLength = 255;

template <class Unsigned>
Unsigned Read7Bit(Stream& reader) {
    Unsigned value = 0;
    // Allows five bytes for 32 bits and ten for 64; if the last of them still has MoreFollows set,
    // the loop ends in the exception.
    for (int shift = 0; shift < std::numeric_limits<Unsigned>::digits; shift += 7) {
        const std::uint8_t byte = reader.ReadByte();
        value |= static_cast<Unsigned>(byte & ~MoreFollows) << shift;
        if (!(byte & MoreFollows)) {
            return value;
        }
    }
    throw FrameworkException("7 bit encoded int is invalid.");
}

}  // namespace

std::int32_t Read7BitEncodedInt32(Stream& reader) {
    return static_cast<std::int32_t>(Read7BitEncodedUInt32(reader));
}

std::uint32_t Read7BitEncodedUInt32(Stream& reader) {
    return Read7Bit<std::uint32_t>(reader);
}

std::int64_t Read7BitEncodedInt64(Stream& reader) {
    return static_cast<std::int64_t>(Read7BitEncodedUInt64(reader));
}

std::uint64_t Read7BitEncodedUInt64(Stream& reader) {
    return Read7Bit<std::uint64_t>(reader);
}

void Write7BitEncodedInt32(Stream& writer, std::int32_t value) {
    // The cast to 32 bits comes before the widening, so -1 takes five bytes. Sign extension to 64
    // bits would make ten, which Read7BitEncodedInt32 rejects.
    Write7BitEncodedUInt32(writer, static_cast<std::uint32_t>(value));
}

void Write7BitEncodedUInt32(Stream& writer, std::uint32_t value) {
    Write7BitEncodedUInt64(writer, value);
}

void Write7BitEncodedInt64(Stream& writer, std::int64_t value) {
    Write7BitEncodedUInt64(writer, static_cast<std::uint64_t>(value));
}

void Write7BitEncodedUInt64(Stream& writer, std::uint64_t value) {
    std::array<std::uint8_t, 10> bytes = {};
    std::size_t count = 0;
    // 300 becomes 0xAC 0x02: the low seven bits, 0x2C, with MoreFollows set, then 300 >> 7 = 2.
    for (; value >= MoreFollows; value >>= 7) {
        bytes[count++] = static_cast<std::uint8_t>(value | MoreFollows);
    }
    bytes[count++] = static_cast<std::uint8_t>(value);
    writer.Write(ByteView(bytes).first(count));
}

std::string ReadEncryptedString(Stream& reader, ByteView encryptBytes) {
    std::array<std::uint8_t, MaxStringLength> buffer;
    const ByteSpan bytes = ByteSpan(buffer).first(reader.ReadByte());
    if (bytes.empty()) {
        return {};
    }
    reader.ReadExactly(bytes);
    // XOR is its own inverse, so the reader must pass the same encryptBytes as the writer.
    Utility::Encryption::GetSelfXorBytes(bytes, encryptBytes);
    return Utility::Converter::GetString(bytes);
}

void WriteEncryptedString(Stream& writer, std::string_view value, ByteView encryptBytes) {
    // The limit counts bytes, not characters, because the length must fit in the single byte in
    // front.
    if (value.size() > MaxStringLength) {
        throw FrameworkException(Utility::Text::Format("String '{0}' is too long.", value));
    }
    std::array<std::uint8_t, 1 + MaxStringLength> buffer = {
        static_cast<std::uint8_t>(value.size())};
    if (!value.empty()) {
        const ByteSpan bytes = ByteSpan(buffer).subspan(1, value.size());
        std::ranges::copy(AsBytes(value), bytes.begin());
        Utility::Encryption::GetSelfXorBytes(bytes, encryptBytes);
    }
    // "abc" takes four bytes: the length 3, then three XORed bytes.
    writer.Write(ByteView(buffer).first(1 + value.size()));
}

}  // namespace QL::BinaryExtension
