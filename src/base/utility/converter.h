#pragma once

#include <bit>
#include <concepts>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/framework_exception.h"
#include "platform/runtime/bytes.h"

namespace QL {

/// UTF-16 and UTF-32 are little-endian unless they say otherwise. None has a byte order mark.
enum class Encoding { Utf8, Utf16, Utf16BigEndian, Utf32, Ascii, Latin1 };

/// Values to bytes and back, in the machine's order, and screen measures. Any thread may call.
namespace Utility::Converter {

inline constexpr bool IsLittleEndian = std::endian::native == std::endian::little;
inline constexpr float InchesToCentimeters = 2.54F;
inline constexpr float CentimetersToInches = 0.3937008F;

template <class T>
concept Value = std::is_arithmetic_v<T>;

/// Throws FrameworkException when the value does not fit from `startIndex`.
template <Value T>
void GetBytes(T value, ByteSpan buffer, int startIndex = 0) {
    if (!HasRange(buffer, startIndex, sizeof value)) {
        throw FrameworkException("Start index is invalid.");
    }
    std::memcpy(buffer.data() + startIndex, &value, sizeof value);
}

template <Value T>
[[nodiscard]] Bytes GetBytes(T value) {
    Bytes bytes(sizeof value);
    GetBytes(value, bytes);
    return bytes;
}

void GetBytesBigEndian(std::int32_t value, ByteSpan buffer, int startIndex);

/// The readers throw std::invalid_argument when too few bytes stand from `startIndex`.
[[nodiscard]] bool GetBoolean(ByteView bytes, int startIndex = 0);
[[nodiscard]] char16_t GetChar(ByteView bytes, int startIndex = 0);
[[nodiscard]] std::int16_t GetInt16(ByteView bytes, int startIndex = 0);
[[nodiscard]] std::uint16_t GetUInt16(ByteView bytes, int startIndex = 0);
[[nodiscard]] std::int32_t GetInt32(ByteView bytes, int startIndex = 0);
[[nodiscard]] std::uint32_t GetUInt32(ByteView bytes, int startIndex = 0);
[[nodiscard]] std::int64_t GetInt64(ByteView bytes, int startIndex = 0);
[[nodiscard]] std::uint64_t GetUInt64(ByteView bytes, int startIndex = 0);
[[nodiscard]] float GetSingle(ByteView bytes, int startIndex = 0);
[[nodiscard]] double GetDouble(ByteView bytes, int startIndex = 0);

/// A character that the encoding lacks becomes "?".
[[nodiscard]] Bytes GetBytes(std::string_view value, Encoding encoding = Encoding::Utf8);

/// Both answer how many bytes were written, or throw std::invalid_argument and write none.
int GetBytes(std::string_view value, ByteSpan buffer, int startIndex = 0);
int GetBytes(std::string_view value, Encoding encoding, ByteSpan buffer, int startIndex = 0);

/// The result is always valid UTF-8: what cannot be decoded becomes U+FFFD.
[[nodiscard]] std::string GetString(ByteView bytes, Encoding encoding = Encoding::Utf8);
[[nodiscard]] std::string GetString(ByteView bytes, int startIndex, int length,
                                    Encoding encoding = Encoding::Utf8);

[[nodiscard]] float ScreenDpi();
void SetScreenDpi(float dpi);

/// These throw FrameworkException until ScreenDpi is above 0.
[[nodiscard]] float GetCentimetersFromPixels(float pixels);
[[nodiscard]] float GetPixelsFromCentimeters(float centimeters);
[[nodiscard]] float GetInchesFromPixels(float pixels);
[[nodiscard]] float GetPixelsFromInches(float inches);

}  // namespace Utility::Converter
}  // namespace QL
