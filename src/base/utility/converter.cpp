#include "base/utility/converter.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "base/utility/range_check.h"
#include "platform/runtime/utf8.h"

namespace QL::Utility::Converter {
namespace {

namespace Utf8 = Platform::Utf8;

constexpr char32_t HighSurrogates = 0xD800;
constexpr char32_t LowSurrogates = 0xDC00;
constexpr char32_t SurrogateBits = 0x3FF;
constexpr char32_t FirstPaired = 0x10000;

std::atomic<float> s_ScreenDpi = 0;

template <class T>
T Read(ByteView bytes, int startIndex) {
    T value;
    std::memcpy(&value, Subrange(bytes, startIndex, sizeof value).data(), sizeof value);
    return value;
}

/// The fixed-width code units of an encoding other than UTF-8.
struct CodeUnits {
    explicit CodeUnits(Encoding encoding)
        : size(encoding == Encoding::Utf32                                   ? 4
               : encoding == Encoding::Ascii || encoding == Encoding::Latin1 ? 1
                                                                             : 2),
          highest(encoding == Encoding::Ascii    ? 0x7F
                  : encoding == Encoding::Latin1 ? 0xFF
                                                 : 0x10FFFF),
          isBigEndian(encoding == Encoding::Utf16BigEndian) {}

    [[nodiscard]] std::size_t Shift(std::size_t byte) const {
        return 8 * (isBigEndian ? size - 1 - byte : byte);
    }

    void Append(Bytes& bytes, char32_t unit) const {
        for (std::size_t i = 0; i < size; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(unit >> Shift(i)));
        }
    }

    [[nodiscard]] char32_t Peek(ByteView bytes) const {
        if (bytes.size() < size) {
            return Utf8::Replacement;
        }
        char32_t unit = 0;
        for (std::size_t i = 0; i < size; ++i) {
            unit |= char32_t{bytes[i]} << Shift(i);
        }
        return unit;
    }

    char32_t Take(ByteView& bytes) const {
        return Peek(std::exchange(bytes, bytes.subspan(std::min(size, bytes.size()))));
    }

    std::size_t size;
    char32_t highest;
    bool isBigEndian;
};

float CheckedDpi() {
    const float dpi = s_ScreenDpi;
    return dpi > 0 ? dpi : throw FrameworkException("You must set screen DPI first.");
}

}  // namespace

void GetBytesBigEndian(std::int32_t value, ByteSpan buffer, int startIndex) {
    if (!HasRange(buffer, startIndex, sizeof value)) {
        throw FrameworkException("Invalid buffer");
    }
    for (int i = 0; i < 4; ++i) {
        buffer[startIndex + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

bool GetBoolean(ByteView bytes, int startIndex) {
    return Read<std::uint8_t>(bytes, startIndex) != 0;
}

char16_t GetChar(ByteView bytes, int startIndex) {
    return Read<char16_t>(bytes, startIndex);
}

std::int16_t GetInt16(ByteView bytes, int startIndex) {
    return Read<std::int16_t>(bytes, startIndex);
}

std::uint16_t GetUInt16(ByteView bytes, int startIndex) {
    return Read<std::uint16_t>(bytes, startIndex);
}

std::int32_t GetInt32(ByteView bytes, int startIndex) {
    return Read<std::int32_t>(bytes, startIndex);
}

std::uint32_t GetUInt32(ByteView bytes, int startIndex) {
    return Read<std::uint32_t>(bytes, startIndex);
}

std::int64_t GetInt64(ByteView bytes, int startIndex) {
    return Read<std::int64_t>(bytes, startIndex);
}

std::uint64_t GetUInt64(ByteView bytes, int startIndex) {
    return Read<std::uint64_t>(bytes, startIndex);
}

float GetSingle(ByteView bytes, int startIndex) {
    return Read<float>(bytes, startIndex);
}

double GetDouble(ByteView bytes, int startIndex) {
    return Read<double>(bytes, startIndex);
}

Bytes GetBytes(std::string_view value, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        return {value.begin(), value.end()};
    }
    const CodeUnits units(encoding);
    Bytes bytes;
    while (!value.empty()) {
        const char32_t character = Utf8::TakeCharacter(value);
        if (units.size == 2 && character >= FirstPaired) {
            units.Append(bytes, HighSurrogates | (character - FirstPaired) >> 10);
            units.Append(bytes, LowSurrogates | (character & SurrogateBits));
        } else {
            units.Append(bytes, character <= units.highest ? character : U'?');
        }
    }
    return bytes;
}

int GetBytes(std::string_view value, ByteSpan buffer, int startIndex) {
    return GetBytes(value, Encoding::Utf8, buffer, startIndex);
}

int GetBytes(std::string_view value, Encoding encoding, ByteSpan buffer, int startIndex) {
    const Bytes bytes = GetBytes(value, encoding);
    std::ranges::copy(bytes, Subrange(buffer, startIndex, std::ssize(bytes)).begin());
    return static_cast<int>(bytes.size());
}

std::string GetString(ByteView bytes, Encoding encoding) {
    if (encoding == Encoding::Utf8) {
        return Utf8::Repair(AsText(bytes));
    }
    const CodeUnits units(encoding);
    std::string text;
    while (!bytes.empty()) {
        char32_t character = units.Take(bytes);
        if (units.size == 2 && (character & ~SurrogateBits) == HighSurrogates &&
            (units.Peek(bytes) & ~SurrogateBits) == LowSurrogates) {
            character = FirstPaired +
                        ((character & SurrogateBits) << 10 | (units.Take(bytes) & SurrogateBits));
        }
        Utf8::Append(text, character <= units.highest ? character : Utf8::Replacement);
    }
    return text;
}

std::string GetString(ByteView bytes, int startIndex, int length, Encoding encoding) {
    return GetString(Subrange(bytes, startIndex, length), encoding);
}

float ScreenDpi() {
    return s_ScreenDpi;
}

void SetScreenDpi(float dpi) {
    s_ScreenDpi = dpi;
}

float GetCentimetersFromPixels(float pixels) {
    return pixels * InchesToCentimeters / CheckedDpi();
}

float GetPixelsFromCentimeters(float centimeters) {
    return centimeters * CentimetersToInches * CheckedDpi();
}

float GetInchesFromPixels(float pixels) {
    return pixels / CheckedDpi();
}

float GetPixelsFromInches(float inches) {
    return inches * CheckedDpi();
}

}  // namespace QL::Utility::Converter
