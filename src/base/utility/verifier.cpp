#include "base/utility/verifier.h"

#include <algorithm>
#include <array>
#include <limits>

#include "base/utility/converter.h"
#include "base/utility/encryption.h"
#include "base/utility/range_check.h"

namespace QL::Utility::Verifier {
namespace {

constexpr std::size_t CachedBytesLength = 4096;

std::int32_t HashStream(Platform::Stream& stream, ByteView code, std::uint64_t maskedLength) {
    Crc32 hasher;
    std::array<std::uint8_t, CachedBytesLength> buffer;
    std::uint64_t position = 0;
    while (const std::size_t count = stream.Read(buffer)) {
        const ByteSpan chunk = ByteSpan(buffer).first(count);
        if (position < maskedLength) {
            const auto masked = std::min<std::uint64_t>(count, maskedLength - position);
            Encryption::XorAt(chunk.first(static_cast<std::size_t>(masked)), position, code);
        }
        hasher.HashCore(chunk);
        position += count;
    }
    return static_cast<std::int32_t>(hasher.HashFinal());
}

}  // namespace

std::int32_t GetCrc32(ByteView bytes) {
    Crc32 hasher;
    hasher.HashCore(bytes);
    return static_cast<std::int32_t>(hasher.HashFinal());
}

std::int32_t GetCrc32(ByteView bytes, int offset, int length) {
    return GetCrc32(CheckedRange(bytes, offset, length));
}

std::int32_t GetCrc32(Platform::Stream& stream) {
    return HashStream(stream, {}, 0);
}

std::int32_t GetCrc32(Platform::Stream& stream, ByteView code, int length) {
    if (code.empty()) {
        throw FrameworkException("Code length is invalid.");
    }
    return HashStream(stream, code,
                      length < 0 ? std::numeric_limits<std::uint64_t>::max() : length);
}

Bytes GetCrc32Bytes(std::int32_t crc32) {
    Bytes bytes(sizeof crc32);
    GetCrc32Bytes(crc32, bytes);
    return bytes;
}

void GetCrc32Bytes(std::int32_t crc32, ByteSpan bytes, int offset) {
    Converter::GetBytesBigEndian(crc32, CheckedRange(bytes, offset, sizeof crc32), 0);
}

}  // namespace QL::Utility::Verifier
