/*
 * Moves bytes in and out of memory at a stream's position. Both readable streams share one bounded
 * copy and then advance by what it copied.
 */
#include "platform/runtime/memory_stream.h"

#include <algorithm>

namespace QL::Platform {
namespace {

std::size_t CopyFrom(ByteView source, std::int64_t position, ByteSpan buffer) {
    // SetPosition allows a position beyond the end, where subspan would be undefined.
    if (position >= std::ssize(source)) {
        return 0;
    }
    source = source.subspan(static_cast<std::size_t>(position));
    const std::size_t count = std::min(source.size(), buffer.size());
    std::copy_n(source.begin(), count, buffer.begin());
    return count;
}

}  // namespace

std::size_t MemoryStream::Read(ByteSpan buffer) {
    const std::size_t count = CopyFrom(m_Bytes, Position(), buffer);
    Advance(count);
    return count;
}

void MemoryStream::Write(ByteView bytes) {
    if (static_cast<std::uint64_t>(Position()) > m_Bytes.max_size() - bytes.size()) {
        throw std::length_error("The stream is too long to be held in memory.");
    }
    // The resize below may move the buffer that `bytes` points into, so bytes taken from the
    // stream itself are copied first.
    if (Overlap(bytes, m_Bytes)) {
        Write(Bytes(bytes.begin(), bytes.end()));
        return;
    }
    const auto position = static_cast<std::size_t>(Position());
    // With 10 bytes held, writing 3 at position 4 keeps the length at 10, and at position 12 makes
    // it 15.
    m_Bytes.resize(std::max(m_Bytes.size(), position + bytes.size()));
    std::ranges::copy(bytes, m_Bytes.data() + position);
    Advance(bytes.size());
}

std::size_t ViewStream::Read(ByteSpan buffer) {
    const std::size_t count = CopyFrom(m_Bytes, Position(), buffer);
    Advance(count);
    return count;
}

void ViewStream::Write(ByteView /*bytes*/) {
    throw std::logic_error("The stream is read-only.");
}

}  // namespace QL::Platform
