/*
 * Turns numbers, engine types, byte runs and segments into bytes in a ByteBuf and back. Most
 * compact numbers pass through EncodeCompact and DecodeCompact, where the leading one-bits of the
 * first byte tell the length, so a reader can peek at one byte and know how much to consume. Fixed
 * forms are plain memory copies. Segments and sized runs put a compact size in front of their
 * bytes, and the methods that hand out a part of the buffer share its array instead of copying.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/matrix.hpp>

#include "base/serialization/byte_buf.h"
#include "base/utility/converter.h"
#include "base/utility/range_check.h"

namespace QL {
namespace {

// WriteUint_Unsafe and ReadUint_Unsafe depend on this order too, as they copy the low bytes of a
// 64-bit number.
static_assert(std::endian::native == std::endian::little, "Fixed forms are copied as they lie.");
static_assert(sizeof(Platform::Vector3) == 3 * sizeof(float));

// A compact number of n bytes begins with n - 1 one-bits and a zero, which leaves it 7n bits.
constexpr int LongestUint = 5;
// Here the first byte is all ones and holds no value bits; the eight bytes after it hold the full
// 64 bits.
constexpr int LongestUlong = 9;
constexpr std::uint8_t LongShortPrefix = 0xFF;

// Divides the bit count by 7, rounding up: 127 has 7 bits and takes one byte, 128 has 8 and takes
// two. The clamp gives zero its one byte and holds a 64-bit value at nine instead of ten.
int CompactLengthOf(std::uint64_t value, int longest) {
    return std::clamp(static_cast<int>(std::bit_width(value) + 6) / 7, 1, longest);
}

int CompactLengthFrom(std::uint8_t first, int longest) {
    return std::min(std::countl_one(first) + 1, longest);
}

// Fills from the last byte backwards, so the number lies high byte first, then sets the length
// bits. 300 is 0x012C and takes two bytes, 01 2C; the mask 0xFF00 >> 1 ends in 0x80, which gives
// 81 2C. The span must have the length from CompactLengthOf, or the length bits would fall on
// value bits.
void EncodeCompact(std::uint64_t value, ByteSpan bytes) {
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, value >>= 8) {
        *byte = static_cast<std::uint8_t>(value);
    }
    bytes[0] |= static_cast<std::uint8_t>(0xFF00U >> (bytes.size() - 1));
}

std::uint64_t DecodeCompact(ByteView bytes) {
    // Masks off the length bits: for 81 2C, 0x81 & 0x3F is 1, and 1 << 8 | 0x2C is 300 again. With
    // nine bytes the mask is 0.
    std::uint64_t value = bytes[0] & (0xFFU >> bytes.size());
    for (const std::uint8_t byte : bytes.subspan(1)) {
        value = value << 8 | byte;
    }
    return value;
}

}  // namespace

std::optional<std::uint8_t> ByteBuf::TryReadByte() {
    return CanRead(1) ? std::optional(ReadByte()) : std::nullopt;
}

void ByteBuf::WriteShort(std::int16_t value) {
    // 0x3FFF is the largest value that fits two compact bytes. Negative and larger values take
    // three: 0xFF, high byte, low byte, so -2 becomes FF FF FE.
    if (value >= 0 && value < 0x4000) {
        WriteUint(value);
    } else {
        WriteRawTag(LongShortPrefix, value >> 8, value);
    }
}

std::int16_t ByteBuf::ReadShort() {
    const std::uint8_t first = PeekByte();
    // Below 0xC0 the first byte announces one or two bytes, so the result fits a short. Any other
    // first byte except 0xFF is refused before the position moves.
    if (first < 0xC0) {
        return static_cast<std::int16_t>(ReadUint());
    }
    if (first != LongShortPrefix) {
        throw SerializationException();
    }
    const ByteView bytes = Consume(3);
    return static_cast<std::int16_t>(bytes[1] << 8 | bytes[2]);
}

void ByteBuf::WriteUint(std::uint32_t value) {
    // A 32-bit value needs at most five bytes, so this agrees with the limit that ReadUint uses.
    WriteUlong(value);
}

std::uint32_t ByteBuf::ReadUint() {
    return static_cast<std::uint32_t>(
        DecodeCompact(Consume(CompactLengthFrom(PeekByte(), LongestUint))));
}

void ByteBuf::WriteSint(std::int32_t value) {
    // Rotation moves the sign bit to the lowest place: 3 becomes 6 and takes one byte, while -1
    // stays all ones and takes five. ReadSint has to rotate back, so this form and WriteInt's
    // cannot be mixed.
    WriteUint(std::rotl(static_cast<std::uint32_t>(value), 1));
}

std::int32_t ByteBuf::ReadSint() {
    return static_cast<std::int32_t>(std::rotr(ReadUint(), 1));
}

void ByteBuf::WriteUint_Unsafe(std::uint32_t value) {
    const int length = CompactLengthOf(value, LongestUint);
    // Here the length bits are the lowest ones and the number lies low byte first. 300 takes two
    // bytes: 300 << 2 | 1 is 0x04B1, stored as B1 04. Five bytes carry up to 37 used bits, hence
    // the 64-bit type.
    const std::uint64_t tagged = std::uint64_t{value} << length | ((1U << (length - 1)) - 1);
    std::memcpy(Extend(length).data(), &tagged, length);
}

std::uint32_t ByteBuf::ReadUint_Unsafe() {
    const int length = std::min(std::countr_one(PeekByte()) + 1, LongestUint);
    std::uint64_t tagged = 0;
    std::memcpy(&tagged, Consume(length).data(), length);
    return static_cast<std::uint32_t>(tagged >> length);
}

void ByteBuf::WriteUlong(std::uint64_t value) {
    EncodeCompact(value, Extend(CompactLengthOf(value, LongestUlong)));
}

std::uint64_t ByteBuf::ReadUlong() {
    return DecodeCompact(Consume(CompactLengthFrom(PeekByte(), LongestUlong)));
}

void ByteBuf::WriteSlong(std::int64_t value) {
    WriteUlong(std::rotl(static_cast<std::uint64_t>(value), 1));
}

std::int64_t ByteBuf::ReadSlong() {
    return static_cast<std::int64_t>(std::rotr(ReadUlong(), 1));
}

void ByteBuf::WriteNumberAsLong(double value) {
    // 2^63 is one more than the largest long, and converting it would be undefined. NaN fails this
    // comparison and is caught below; -2^63 is itself a valid long, so it can serve as the lower
    // bound.
    if (value >= 0x1p63) {
        WriteLong(std::numeric_limits<std::int64_t>::max());
    } else {
        WriteLong(std::isnan(value) ? 0 : static_cast<std::int64_t>(std::max(value, -0x1p63)));
    }
}

void ByteBuf::WriteQuaternion(Platform::Quaternion value) {
    WriteVector4({value.x, value.y, value.z, value.w});
}

Platform::Quaternion ByteBuf::ReadQuaternion() {
    const Platform::Vector4 parts = ReadVector4();
    // The constructor takes w first, while the stored order is x, y, z, w.
    return {parts.w, parts.x, parts.y, parts.z};
}

// Stored row by row; in memory it lies column by column.
void ByteBuf::WriteMatrix4x4(const Platform::Matrix4x4& value) {
    WriteFixed(glm::transpose(value));
}

Platform::Matrix4x4 ByteBuf::ReadMatrix4x4() {
    return glm::transpose(ReadFixed<Platform::Matrix4x4>());
}

std::string ByteBuf::ReadString() {
    const int size = ReadSize();
    if (size <= 0) {
        return {};
    }
    // The finder gets the whole array with an offset, so the range has to be checked before the
    // call.
    EnsureRead(size);
    std::string text = StringCacheFinder ? StringCacheFinder(*m_Bytes, m_ReaderIndex, size)
                                         : Utility::Converter::GetString(Unread().first(size));
    Consume(size);
    return text;
}

void ByteBuf::WriteBytes(ByteView bytes) {
    // Tested before the size is written, because that write could already move or overwrite the
    // source. The copy is a separate array, so the second call goes straight on.
    if (Overlap(bytes, *m_Bytes)) {
        WriteBytes(QL::Bytes(bytes.begin(), bytes.end()));
        return;
    }
    WriteUlong(bytes.size());
    WriteBytesWithoutSize(bytes);
}

Bytes ByteBuf::ReadBytes() {
    const ByteView bytes = Consume(std::max(ReadSize(), 0));
    return {bytes.begin(), bytes.end()};
}

void ByteBuf::WriteBytesWithoutSize(ByteView bytes) {
    if (Overlap(bytes, *m_Bytes)) {
        // Making room could move them or free them.
        WriteBytesWithoutSize(QL::Bytes(bytes.begin(), bytes.end()));
    } else if (!bytes.empty()) {
        std::ranges::copy(bytes, Extend(std::ssize(bytes)).begin());
    }
}

void ByteBuf::WriteBytesWithoutSize(ByteView bytes, int offset, int length) {
    WriteBytesWithoutSize(Utility::Subrange(bytes, offset, length));
}

int ByteBuf::BeginWriteSegment() {
    WriteByte(0);
    // Counted from the reader position, not from the start of the array, so it stays right when a
    // write compacts or grows the buffer. A read in between would shift it.
    return Size() - 1;
}

// One byte was kept for the size. A longer size covers the segment's first bytes, which go to its
// end instead of everything moving up.
void ByteBuf::EndWriteSegment(int oldSize) {
    if (oldSize < 0 || !CanRead(oldSize + std::int64_t{1})) {
        throw std::invalid_argument("No segment was begun there.");
    }
    const int size = Size() - oldSize - 1;
    const int headerLength = CompactLengthOf(size, LongestUint);
    // Four header bytes hold 28 bits, so the largest segment is 268,435,455 bytes. The test comes
    // before anything is changed.
    if (headerLength == LongestUint) {
        throw SerializationException("exceed max segment size");
    }
    // Extend may move everything, so the header is located only afterwards. For 200 bytes the
    // header takes two: the segment's first byte is copied to the new last place, and only then is
    // the size written over it.
    const ByteSpan displaced = Extend(headerLength - 1);
    const ByteSpan header = ByteSpan(*m_Bytes).subspan(m_ReaderIndex + oldSize, headerLength);
    std::ranges::copy(header.subspan(1), displaced.begin());
    EncodeCompact(size, header);
}

ByteBuf::Segment ByteBuf::ReadSegment() {
    const int headerLength = CompactLengthFrom(PeekByte(), LongestUint);
    if (headerLength == LongestUint) {
        throw SerializationException("exceed max size");
    }
    if (!CanRead(headerLength)) {
        throw SerializationException("segment data not enough");
    }
    const int startIndex = m_ReaderIndex + 1;
    const int size = ReadSize();
    if (!CanRead(size)) {
        throw SerializationException("segment data not enough");
    }
    std::uint8_t* start = m_Bytes->data() + startIndex;
    // Undoes the move made by EndWriteSegment: the last headerLength - 1 bytes return to the
    // places behind the first header byte. The segment then lies unbroken from startIndex, over
    // part of its old header.
    std::memmove(start, start + size, headerLength - 1);
    Consume(size);
    return {startIndex, size};
}

void ByteBuf::ReadSegment(ByteBuf& other) {
    const auto [startIndex, size] = ReadSegment();
    other.Replace(m_Bytes, startIndex, startIndex + size);
}

SegmentSaveState ByteBuf::EnterSegment() {
    const auto [startIndex, size] = ReadSegment();
    // ReadSegment has already moved past the segment, so the saved reader position is where
    // reading resumes, however much of the segment is read. The saved values are array positions,
    // and a write before LeaveSegment may move the bytes away from them.
    return {std::exchange(m_ReaderIndex, startIndex),
            std::exchange(m_WriterIndex, startIndex + size)};
}

void ByteBuf::LeaveSegment(SegmentSaveState state) {
    m_ReaderIndex = state.ReaderIndex;
    m_WriterIndex = state.WriterIndex;
}

EDeserializeError ByteBuf::TryDeserializeInplaceByteBuf(int maxSize, ByteBuf& body) {
    // With nothing to read, a length of 1 leads to NOT_ENOUGH below. A five-byte header is refused
    // whatever maxSize is, which keeps headerLength + size within an int.
    const int headerLength = CanRead(1) ? CompactLengthFrom(PeekByte(), LongestUint) : 1;
    if (headerLength == LongestUint) {
        return EDeserializeError::EXCEED_SIZE;
    }
    if (!CanRead(headerLength)) {
        return EDeserializeError::NOT_ENOUGH;
    }
    const auto size = static_cast<int>(DecodeCompact(Unread().first(headerLength)));
    // Tested before the body has arrived, so an oversized run is reported at once instead of being
    // waited for.
    if (size > maxSize) {
        return EDeserializeError::EXCEED_SIZE;
    }
    if (!CanRead(headerLength + size)) {
        return EDeserializeError::NOT_ENOUGH;
    }
    Consume(headerLength + size);
    // The reader position is now at the end of the run, so the body starts size bytes before it.
    // Both buffers share the array, and a later write here that compacts can change what body
    // sees.
    body.Replace(m_Bytes, m_ReaderIndex - size, m_ReaderIndex);
    return EDeserializeError::OK;
}

namespace ByteBufExtensions {

void WriteEngineVector2(ByteBuf& buffer, Platform::Vector2 value) {
    buffer.WriteVector2(value);
}

void WriteEngineVector3(ByteBuf& buffer, Platform::Vector3 value) {
    buffer.WriteVector3(value);
}

void WriteEngineVector4(ByteBuf& buffer, Platform::Vector4 value) {
    buffer.WriteVector4(value);
}

Platform::Vector2 ReadEngineVector2(ByteBuf& buffer) {
    return buffer.ReadVector2();
}

Platform::Vector3 ReadEngineVector3(ByteBuf& buffer) {
    return buffer.ReadVector3();
}

Platform::Vector4 ReadEngineVector4(ByteBuf& buffer) {
    return buffer.ReadVector4();
}

}  // namespace ByteBufExtensions
}  // namespace QL
