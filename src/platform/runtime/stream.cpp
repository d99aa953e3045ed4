/*
 * Builds the convenience reads of a stream on its virtual Read, Length and Position. Fill loops
 * over Read, ReadExactly turns a short Fill into an exception, and ReadByte and ReadToEnd rest on
 * ReadExactly.
 */
#include "platform/runtime/stream.h"

#include <algorithm>

namespace QL::Platform {

std::int64_t Stream::Remaining() const {
    // A position beyond the end would give a negative difference; it counts as nothing left.
    return std::max<std::int64_t>(Length() - Position(), 0);
}

std::size_t Stream::Fill(ByteSpan buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // Read may answer fewer bytes than asked for, so the unfilled rest of the buffer is
        // offered again.
        const std::size_t count = Read(buffer.subspan(filled));
        if (count == 0) {
            break;
        }
        filled += count;
    }
    return filled;
}

void Stream::ReadExactly(ByteSpan buffer) {
    if (Fill(buffer) != buffer.size()) {
        throw EndOfStreamError();
    }
}

std::uint8_t Stream::ReadByte() {
    std::uint8_t value = 0;
    ReadExactly({&value, 1});
    return value;
}

std::optional<std::uint8_t> Stream::TryReadByte() {
    std::uint8_t value = 0;
    return Read({&value, 1}) == 1 ? std::optional(value) : std::nullopt;
}

Bytes Stream::ReadToEnd() {
    Bytes bytes;
    // Counted from the current position, not from the start of the stream.
    const auto remaining = static_cast<std::uint64_t>(Remaining());
    if (remaining > bytes.max_size()) {
        throw std::length_error("The stream is too long to be held in memory.");
    }
    bytes.resize(static_cast<std::size_t>(remaining));
    ReadExactly(bytes);
    return bytes;
}

void PositionedStream::SetPosition(std::int64_t position) {
    if (position < 0) {
        throw std::invalid_argument("A stream's position can not be negative.");
    }
    m_Position = position;
}

}  // namespace QL::Platform
