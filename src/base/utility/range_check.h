#pragma once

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

}  // namespace QL::Utility
