#include "base/utility/encryption.h"

#include <algorithm>
#include <array>
#include <functional>

#include "base/framework_exception.h"

namespace QL::Utility::Encryption {
namespace {

constexpr std::size_t BlockSize = 64;

void CheckCode(ByteView code) {
    if (code.empty()) {
        throw FrameworkException("Code length is invalid.");
    }
}

/// Fills `pattern` with the key, over and over, beginning at its byte `phase`.
void Repeat(ByteView code, std::size_t phase, ByteSpan pattern) {
    for (std::uint8_t& byte : pattern) {
        byte = code[phase];
        phase = phase + 1 < code.size() ? phase + 1 : 0;
    }
}

/// Masks as far as the shorter of the two reaches, and answers the bytes that are left.
ByteSpan XorFront(ByteSpan bytes, ByteView pattern) {
    const std::size_t count = std::min(bytes.size(), pattern.size());
    std::transform(bytes.data(), bytes.data() + count, pattern.data(), bytes.data(),
                   std::bit_xor<std::uint8_t>());
    return bytes.subspan(count);
}

/// For the usual keys, whose length divides a block: the pattern then stays in vector registers.
void XorInBlocks(ByteSpan bytes, std::size_t phase, ByteView code) {
    std::array<std::uint8_t, BlockSize> pattern;
    Repeat(code, phase, pattern);
    for (; bytes.size() >= BlockSize; bytes = bytes.subspan(BlockSize)) {
        for (std::size_t i = 0; i < BlockSize; ++i) {
            bytes[i] ^= pattern[i];
        }
    }
    XorFront(bytes, pattern);
}

void XorInRuns(ByteSpan bytes, std::size_t phase, ByteView code) {
    bytes = XorFront(bytes, code.subspan(phase));

    // A short key is repeated first, so that each run is long enough to be vectorised.
    std::array<std::uint8_t, 16 * BlockSize> repeated;
    if (const std::size_t copies = std::min(bytes.size(), repeated.size()) / code.size();
        copies > 1) {
        const ByteSpan pattern = ByteSpan(repeated).first(copies * code.size());
        Repeat(code, 0, pattern);
        code = pattern;
    }
    while (!bytes.empty()) {
        bytes = XorFront(bytes, code);
    }
}

}  // namespace

void XorAt(ByteSpan bytes, std::uint64_t position, ByteView code) {
    CheckCode(code);
    const auto phase = static_cast<std::size_t>(position % code.size());
    if (BlockSize % code.size() == 0) {
        XorInBlocks(bytes, phase, code);
    } else {
        XorInRuns(bytes, phase, code);
    }
}

void GetSelfXorBytes(ByteSpan bytes, int startIndex, int length, ByteView code) {
    CheckCode(code);
    if (!HasRange(bytes, startIndex, length)) {
        throw FrameworkException("Start index or length is invalid.");
    }
    XorAt(bytes.subspan(startIndex, length), startIndex, code);
}

void GetSelfXorBytes(ByteSpan bytes, ByteView code) {
    XorAt(bytes, 0, code);
}

void GetQuickSelfXorBytes(ByteSpan bytes, ByteView code) {
    GetSelfXorBytes(bytes, 0, QuickEncryptLength, code);
}

Bytes GetXorBytes(ByteView bytes, int startIndex, int length, ByteView code) {
    Bytes masked(bytes.begin(), bytes.end());
    GetSelfXorBytes(masked, startIndex, length, code);
    return masked;
}

Bytes GetXorBytes(ByteView bytes, ByteView code) {
    Bytes masked(bytes.begin(), bytes.end());
    GetSelfXorBytes(masked, code);
    return masked;
}

Bytes GetQuickXorBytes(ByteView bytes, ByteView code) {
    return GetXorBytes(bytes, 0, QuickEncryptLength, code);
}

}  // namespace QL::Utility::Encryption
