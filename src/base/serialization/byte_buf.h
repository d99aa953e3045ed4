#pragma once

#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/chained_exception.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/math.h"

namespace QL {

/// A read ran out of data or met a malformed encoding.
class SerializationException : public ChainedException {
public:
    using ChainedException::ChainedException;

    SerializationException() : ChainedException("The data can not be read.") {}
};

enum class EDeserializeError : std::int32_t { OK, NOT_ENOUGH, EXCEED_SIZE };

struct SegmentSaveState {
    int ReaderIndex = 0;
    int WriterIndex = 0;
};

/// A growing buffer with a read and a write position, and a compact encoding (docs/formats.md).
///
/// A write may move the unread bytes to the front or to a new array, which changes both positions.
/// Buffers that share an array see each other's changes until one of them grows; a copy shares too,
/// a Clone does not. Reads throw SerializationException and never leave the array, whatever the
/// positions were set to. One thread at a time.
class ByteBuf {
public:
    static constexpr int MIN_CAPACITY = 16;

    using Array = std::shared_ptr<QL::Bytes>;
    using Releaser = std::function<void(ByteBuf&)>;

    /// Where a segment's bytes stand in the array.
    struct Segment {
        int startIndex = 0;
        int size = 0;
    };

    /// When set, ReadString asks it for the text instead of decoding.
    static std::function<std::string(ByteView bytes, int offset, int length)> StringCacheFinder;

    explicit ByteBuf(int capacity = 0, Releaser releaser = nullptr);

    /// These read all of `bytes`.
    explicit ByteBuf(QL::Bytes bytes);
    [[nodiscard]] static ByteBuf Wrap(Array bytes);
    void Replace(Array bytes);

    // There is no move, so that no buffer is ever without an array.
    ByteBuf(const ByteBuf&) = default;
    ByteBuf& operator=(const ByteBuf&) = default;

    ByteBuf(Array bytes, int readIndex, int writeIndex);
    void Replace(Array bytes, int beginPos, int endPos);

    [[nodiscard]] const Array& Bytes() const { return m_Bytes; }
    void SetBytes(Array bytes);

    [[nodiscard]] int ReaderIndex() const { return m_ReaderIndex; }
    [[nodiscard]] int WriterIndex() const { return m_WriterIndex; }
    void SetReaderIndex(int index) { m_ReaderIndex = index; }
    void SetWriterIndex(int index) { m_WriterIndex = index; }
    void AddReadIndex(int count);
    void AddWriteIndex(int count);

    [[nodiscard]] int Capacity() const { return static_cast<int>(m_Bytes->size()); }
    [[nodiscard]] int Size() const { return m_WriterIndex - m_ReaderIndex; }
    [[nodiscard]] int Remaining() const { return Size(); }
    [[nodiscard]] bool Empty() const { return m_WriterIndex <= m_ReaderIndex; }
    [[nodiscard]] bool NotEmpty() const { return !Empty(); }
    [[nodiscard]] int NotCompactWritable() const { return Capacity() - m_WriterIndex; }

    void Clear() { m_ReaderIndex = m_WriterIndex = 0; }
    void DiscardReadBytes();
    [[nodiscard]] QL::Bytes CopyData() const;
    [[nodiscard]] ByteBuf Clone() const { return ByteBuf(CopyData()); }

    /// Hands the buffer to its releaser, if it has one.
    void Release();

    [[nodiscard]] bool CanRead(std::int64_t count) const;
    void EnsureRead(std::int64_t count) const;
    void EnsureWrite(std::int64_t count);

    /// The capacity that doubling `initSize` gives for `needSize` bytes.
    [[nodiscard]] static int PropSize(int initSize, int needSize);

    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    bool ReadBool() { return ReadByte() != 0; }
    void WriteByte(std::uint8_t value) { WriteFixed(value); }
    void Append(std::uint8_t value) { WriteByte(value); }
    std::uint8_t ReadByte() { return ReadFixed<std::uint8_t>(); }
    std::optional<std::uint8_t> TryReadByte();

    template <std::convertible_to<std::uint8_t>... Tag>
    void WriteRawTag(Tag... bytes) {
        (WriteByte(static_cast<std::uint8_t>(bytes)), ...);
    }

    // Compact forms, which take one byte for a small number.
    void WriteShort(std::int16_t value);
    std::int16_t ReadShort();
    void WriteUint(std::uint32_t value);
    std::uint32_t ReadUint();
    void WriteInt(std::int32_t value) { WriteUint(static_cast<std::uint32_t>(value)); }
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadUint()); }
    void WriteSize(int size) { WriteInt(size); }
    int ReadSize() { return ReadInt(); }
    void WriteSint(std::int32_t value);
    std::int32_t ReadSint();
    void WriteUint_Unsafe(std::uint32_t value);
    std::uint32_t ReadUint_Unsafe();
    void WriteUlong(std::uint64_t value);
    std::uint64_t ReadUlong();
    void WriteLong(std::int64_t value) { WriteUlong(static_cast<std::uint64_t>(value)); }
    std::int64_t ReadLong() { return static_cast<std::int64_t>(ReadUlong()); }
    void WriteSlong(std::int64_t value);
    std::int64_t ReadSlong();

    /// Truncates toward zero. What does not fit is clamped, and NaN is 0.
    void WriteNumberAsLong(double value);
    double ReadLongAsNumber() { return static_cast<double>(ReadLong()); }

    // Fixed forms, little-endian.
    void WriteFshort(std::int16_t value) { WriteFixed(value); }
    std::int16_t ReadFshort() { return ReadFixed<std::int16_t>(); }
    void WriteFint(std::int32_t value) { WriteFixed(value); }
    std::int32_t ReadFint() { return ReadFixed<std::int32_t>(); }
    void WriteFint_Safe(std::int32_t value) { WriteFint(value); }
    std::int32_t ReadFint_Safe() { return ReadFint(); }
    void WriteFlong(std::int64_t value) { WriteFixed(value); }
    std::int64_t ReadFlong() { return ReadFixed<std::int64_t>(); }
    void WriteFloat(float value) { WriteFixed(value); }
    float ReadFloat() { return ReadFixed<float>(); }
    void WriteDouble(double value) { WriteFixed(value); }
    double ReadDouble() { return ReadFixed<double>(); }
    void WriteComplex(std::complex<double> value) { WriteFixed(value); }
    std::complex<double> ReadComplex() { return ReadFixed<std::complex<double>>(); }
    void WriteVector2(Platform::Vector2 value) { WriteFixed(value); }
    Platform::Vector2 ReadVector2() { return ReadFixed<Platform::Vector2>(); }
    void WriteVector3(Platform::Vector3 value) { WriteFixed(value); }
    Platform::Vector3 ReadVector3() { return ReadFixed<Platform::Vector3>(); }
    void WriteVector4(Platform::Vector4 value) { WriteFixed(value); }
    Platform::Vector4 ReadVector4() { return ReadFixed<Platform::Vector4>(); }
    void WriteQuaternion(Platform::Quaternion value);
    Platform::Quaternion ReadQuaternion();
    void WriteMatrix4x4(const Platform::Matrix4x4& value);
    Platform::Matrix4x4 ReadMatrix4x4();

    // Runs of bytes, after their compact size unless the name says otherwise.
    void WriteString(std::string_view value) { WriteBytes(AsBytes(value)); }
    std::string ReadString();
    void WriteBytes(ByteView bytes);
    QL::Bytes ReadBytes();
    void SkipBytes() { Consume(ReadUint()); }
    void WriteBytesWithoutSize(ByteView bytes);
    void WriteBytesWithoutSize(ByteView bytes, int offset, int length);
    void WriteByteBufWithSize(const ByteBuf& other) { WriteBytes(other.Unread()); }
    void WriteByteBufWithoutSize(const ByteBuf& other) { WriteBytesWithoutSize(other.Unread()); }

    /// A segment is a run whose size is not known in advance. Pass Begin's answer to End, and read
    /// nothing from this buffer in between.
    [[nodiscard]] int BeginWriteSegment();
    void EndWriteSegment(int oldSize);

    /// Puts the segment's bytes back in order in the array, so it can be read only once.
    Segment ReadSegment();

    /// The same, and points `other` at the segment without copying.
    void ReadSegment(ByteBuf& other);

    /// The same, and narrows this buffer to the segment until LeaveSegment.
    [[nodiscard]] SegmentSaveState EnterSegment();
    void LeaveSegment(SegmentSaveState state);

    /// Points `body` at the next sized run without copying. Moves on only when the answer is OK.
    [[nodiscard]] EDeserializeError TryDeserializeInplaceByteBuf(int maxSize, ByteBuf& body);

    /// These look at the unread bytes only.
    bool operator==(const ByteBuf& other) const;
    [[nodiscard]] std::int32_t GetHashCode() const;
    [[nodiscard]] std::string ToString() const;

    /// Takes decimal bytes such as "10,255", which is not what ToString writes ("0A.FF").
    [[nodiscard]] static ByteBuf FromString(std::string_view text);

private:
    [[nodiscard]] ByteView Unread() const;

    [[nodiscard]] std::uint8_t PeekByte() const;

    /// Move a position on, and answer the bytes that it passed.
    ByteView Consume(std::int64_t count);
    ByteSpan Extend(std::int64_t count);

    template <class T>
    void WriteFixed(const T& value) {
        std::memcpy(Extend(sizeof value).data(), &value, sizeof value);
    }

    template <class T>
    T ReadFixed() {
        T value;
        std::memcpy(&value, Consume(sizeof value).data(), sizeof value);
        return value;
    }

    Array m_Bytes;
    int m_ReaderIndex = 0;
    int m_WriterIndex = 0;
    Releaser m_Releaser;
};

/// The engine's vectors are the buffer's own, so these are the same forms under their other names.
namespace ByteBufExtensions {

void WriteEngineVector2(ByteBuf& buffer, Platform::Vector2 value);
void WriteEngineVector3(ByteBuf& buffer, Platform::Vector3 value);
void WriteEngineVector4(ByteBuf& buffer, Platform::Vector4 value);
Platform::Vector2 ReadEngineVector2(ByteBuf& buffer);
Platform::Vector3 ReadEngineVector3(ByteBuf& buffer);
Platform::Vector4 ReadEngineVector4(ByteBuf& buffer);

}  // namespace ByteBufExtensions
}  // namespace QL
