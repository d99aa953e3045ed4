#pragma once

#include <cstdint>
#include <stdexcept>

#include "base/framework_exception.h"
#include "platform/runtime/bytes.h"

namespace QL::Utility {

/// `length` bytes from `offset`. Throws FrameworkException when they are not all there.
template <class Byte>
[[nodiscard]] std::span<Byte> CheckedRange(std::span<Byte> bytes, int offset, int length) {
    if (!HasRange(bytes, offset, length)) {
        throw FrameworkException("Offset or length is invalid.");
    }
    return bytes.subspan(offset, length);
}

/// The same where a bad range is the caller's plain argument error: throws std::invalid_argument.
template <class Byte>
[[nodiscard]] std::span<Byte> Subrange(std::span<Byte> bytes, std::int64_t offset,
                                       std::int64_t length) {
    if (!HasRange(bytes, offset, length)) {
        throw std::invalid_argument("The range does not lie within the bytes.");
    }
    return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

}  // namespace QL::Utility
