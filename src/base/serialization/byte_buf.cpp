/*
 * Keeps the storage of a growing byte buffer: one shared array and two positions that bound the
 * unread bytes. Positions are stored unchecked and tested when the bytes are used, since Unread
 * goes through CanRead before it makes a view. Reads come down to Consume, which moves the reader
 * position on, and writes to Extend, which has EnsureWrite find room and then moves the writer
 * position on. EnsureWrite tries the free tail first, then moves the unread bytes to the front,
 * and last takes a larger array.
 */
#include "base/serialization/byte_buf.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "platform/runtime/composite_format.h"

namespace QL {
namespace {

constexpr std::int64_t MaxCapacity = std::numeric_limits<int>::max();

// Adds as unsigned, so that a sum that is too large wraps instead of being undefined. CanRead then
// rejects a position that has become negative.
int AddWrapping(int index, int count) {
    return static_cast<int>(static_cast<unsigned>(index) + static_cast<unsigned>(count));
}

// An empty text, a sign, a space or a value such as 256 is an error to from_chars; the end check
// also refuses leftovers, as in "12x".
std::uint8_t ParseByte(std::string_view text) {
    std::uint8_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument(Platform::Format("'{0}' is not a decimal byte.", text));
    }
    return value;
}

}  // namespace

std::function<std::string(ByteView, int, int)> ByteBuf::StringCacheFinder;

ByteBuf::ByteBuf(int capacity, Releaser releaser)
    : m_Bytes(std::make_shared<QL::Bytes>(std::max(capacity, 0))),
      m_Releaser(std::move(releaser)) {}

ByteBuf::ByteBuf(QL::Bytes bytes) {
    Replace(std::make_shared<QL::Bytes>(std::move(bytes)));
}

ByteBuf::ByteBuf(Array bytes, int readIndex, int writeIndex) {
    Replace(std::move(bytes), readIndex, writeIndex);
}

ByteBuf ByteBuf::Wrap(Array bytes) {
    ByteBuf buffer(std::move(bytes), 0, 0);
    buffer.m_WriterIndex = buffer.Capacity();
    return buffer;
}

void ByteBuf::Replace(Array bytes) {
    Replace(std::move(bytes), 0, 0);
    m_WriterIndex = Capacity();
}

void ByteBuf::Replace(Array bytes, int beginPos, int endPos) {
    SetBytes(std::move(bytes));
    m_ReaderIndex = beginPos;
    m_WriterIndex = endPos;
}

void ByteBuf::SetBytes(Array bytes) {
    // Null becomes an empty array, so the other methods can dereference m_Bytes without a test.
    // The positions stay as they were.
    m_Bytes = bytes ? std::move(bytes) : std::make_shared<QL::Bytes>();
}

void ByteBuf::AddReadIndex(int count) {
    m_ReaderIndex = AddWrapping(m_ReaderIndex, count);
}

void ByteBuf::AddWriteIndex(int count) {
    m_WriterIndex = AddWrapping(m_WriterIndex, count);
}

void ByteBuf::DiscardReadBytes() {
    const ByteView unread = Unread();
    if (!unread.empty()) {
        std::memmove(m_Bytes->data(), unread.data(), unread.size());
    }
    // Size() still needs the old reader position, so that one is reset last.
    m_WriterIndex = Size();
    m_ReaderIndex = 0;
}

Bytes ByteBuf::CopyData() const {
    const ByteView unread = Unread();
    return {unread.begin(), unread.end()};
}

void ByteBuf::Release() {
    // Copied, because the releaser may destroy the buffer.
    if (const Releaser releaser = m_Releaser) {
        releaser(*this);
    }
}

bool ByteBuf::CanRead(std::int64_t count) const {
    // Subtracts in 64 bits, so extreme positions cannot overflow. Since count is not negative,
    // success also means that the reader position is not past the writer position, which makes a
    // count of 0 a test of the positions alone.
    return m_ReaderIndex >= 0 && m_WriterIndex <= Capacity() && count >= 0 &&
           count <= std::int64_t{m_WriterIndex} - m_ReaderIndex;
}

void ByteBuf::EnsureRead(std::int64_t count) const {
    if (!CanRead(count)) {
        throw SerializationException();
    }
}

void ByteBuf::EnsureWrite(std::int64_t count) {
    // Throws on bad positions even when there is room, and keeps a view of the old bytes for the
    // copy into a new array.
    const ByteView unread = Unread();
    if (count <= NotCompactWritable()) {
        return;
    }
    if (count > MaxCapacity - Size()) {
        throw std::length_error("The buffer can not grow that large.");
    }
    const auto need = static_cast<int>(Size() + count);
    // With capacity 16 and positions 10 and 14, five more bytes need 4 + 5 = 9, so compacting is
    // enough. An exact fit goes on to a new array.
    if (need < Capacity()) {
        DiscardReadBytes();
        return;
    }
    auto grown = std::make_shared<QL::Bytes>(PropSize(Capacity(), need));
    std::ranges::copy(unread, grown->begin());
    Replace(std::move(grown), 0, Size());
}

int ByteBuf::PropSize(int initSize, int needSize) {
    // Counts in 64 bits because doubling 2^30 would overflow an int. From 16, a need of 40 gives
    // 32 and then 64.
    std::int64_t size = std::max(initSize, MIN_CAPACITY);
    while (size < needSize) {
        size *= 2;
    }
    return static_cast<int>(std::min(size, MaxCapacity));
}

bool ByteBuf::operator==(const ByteBuf& other) const {
    return std::ranges::equal(Unread(), other.Unread());
}

std::int32_t ByteBuf::GetHashCode() const {
    std::uint32_t hash = 17;
    for (const std::uint8_t byte : Unread()) {
        hash = hash * 23 + byte;
    }
    return static_cast<std::int32_t>(hash);
}

std::string ByteBuf::ToString() const {
    std::string text;
    for (const std::uint8_t byte : Unread()) {
        text += Platform::Format(text.empty() ? "{0:X2}" : ".{0:X2}", byte);
    }
    return text;
}

ByteBuf ByteBuf::FromString(std::string_view text) {
    QL::Bytes bytes;
    // The <= also parses the piece after a last comma, so an empty text or a trailing comma
    // throws. For "10,255" start is 0, 3 and then 7, which ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        bytes.push_back(ParseByte(text.substr(start, end - start)));
        start = end + 1;
    }
    return ByteBuf(std::move(bytes));
}

ByteView ByteBuf::Unread() const {
    EnsureRead(0);
    return ByteView(*m_Bytes).subspan(m_ReaderIndex, Size());
}

std::uint8_t ByteBuf::PeekByte() const {
    EnsureRead(1);
    return (*m_Bytes)[m_ReaderIndex];
}

ByteView ByteBuf::Consume(std::int64_t count) {
    EnsureRead(count);
    const ByteView bytes = Unread().first(static_cast<std::size_t>(count));
    m_ReaderIndex += static_cast<int>(count);
    return bytes;
}

ByteSpan ByteBuf::Extend(std::int64_t count) {
    // Must come first, as it may replace the array and change both positions.
    EnsureWrite(count);
    const int start = std::exchange(m_WriterIndex, m_WriterIndex + static_cast<int>(count));
    return ByteSpan(*m_Bytes).subspan(start, static_cast<std::size_t>(count));
}

}  // namespace QL
