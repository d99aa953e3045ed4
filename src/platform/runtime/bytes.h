/*
 * Gives byte buffers and texts one set of views; the helpers only look at memory, so the owner
 * must outlive what they return.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace QL {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

[[nodiscard]] inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

[[nodiscard]] inline std::string_view AsText(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// Whether `length` bytes from `offset` lie inside `bytes`. No value can make it overflow.
[[nodiscard]] constexpr bool HasRange(ByteView bytes, std::int64_t offset, std::int64_t length) {
    // Subtracting cannot overflow once `offset` is known to fit: of 10 bytes, offset 8 leaves 2,
    // so length 3 fails.
    const std::int64_t size = std::ssize(bytes);
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

[[nodiscard]] inline bool Overlap(ByteView first, ByteView second) {
    // std::less orders pointers even into unrelated buffers, where a plain < promises nothing.
    return std::less()(first.data(), second.data() + second.size()) &&
           std::less()(second.data(), first.data() + first.size());
}

}  // namespace QL
