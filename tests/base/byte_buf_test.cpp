/*
 * Pins the stored bytes of ByteBuf and its behaviour at the edges, mostly by writing a value,
 * comparing the unread bytes with a hex text and reading them back. A buffer is an array with a
 * reader and a writer index; what lies between the two is its content, and equality, hash and
 * copies depend on that part alone. The tests go from single numbers to sized runs, growth of the
 * array and nested segments. Malformed input has to fail without reading outside the writer's
 * limit.
 */
#include "base/serialization/byte_buf.h"

#include <climits>
#include <cmath>

#include "support/checks.h"

namespace QL::Testing {
namespace {

/// Each value has exactly its stored form, and no shortened form reads or moves the position.
template <class T, class Argument>
void ExpectForms(
    void (ByteBuf::*write)(Argument), T (ByteBuf::*read)(),
    std::initializer_list<std::pair<std::type_identity_t<T>, std::string_view>> cases) {
    for (const auto& [value, stored] : cases) {
        SCOPED_TRACE(stored);
        ByteBuf buffer;
        (buffer.*write)(value);
        EXPECT_EQ(buffer.CopyData(), Hex(stored));

        // Shares the array but ends one byte early, so the missing byte is still in memory and
        // only the writer index can stop the read.
        ByteBuf cut(buffer.Bytes(), 0, buffer.Size() - 1);
        EXPECT_THROW((cut.*read)(), SerializationException);
        EXPECT_EQ(cut.ReaderIndex(), 0);

        EXPECT_EQ((buffer.*read)(), value);
        EXPECT_TRUE(buffer.Empty());
    }
}

TEST(ByteBuf, CompactNumbersHaveTheirStoredForm) {
    // The leading one bits of the first byte tell how many bytes follow, high byte first: 300 is
    // 0x12C, so 0x80 | 0x01 gives 81 and 2C follows. Each pair of neighbouring limits, such as
    // 0x3FFF and 0x4000, shows where the form gets longer.
    ExpectForms(&ByteBuf::WriteUint, &ByteBuf::ReadUint,
                {{0, "00"},
                 {0x7F, "7F"},
                 {0x80, "80 80"},
                 {300, "81 2C"},
                 {0x3FFF, "BF FF"},
                 {0x4000, "C0 40 00"},
                 {0x200000, "E0 20 00 00"},
                 {0xFFFFFFF, "EF FF FF FF"},
                 {0x10000000, "F0 10 00 00 00"},
                 {UINT_MAX, "F0 FF FF FF FF"}});
    // The sign bit is rotated into the lowest bit without inverting the others: 1 becomes 2, while
    // -2 becomes 0xFFFFFFFD. Small negative numbers therefore take the longest form.
    ExpectForms(&ByteBuf::WriteSint, &ByteBuf::ReadSint,
                {{1, "02"}, {-1, "F0 FF FF FF FF"}, {-2, "F0 FF FF FF FD"}});
    ExpectForms(&ByteBuf::WriteUlong, &ByteBuf::ReadUlong,
                {{(1ULL << 35) - 1, "F7 FF FF FF FF"},
                 {1ULL << 35, "F8 08 00 00 00 00"},
                 {1ULL << 48, "FD 00 00 00 00 00 00"},
                 {(1ULL << 56) - 1, "FE FF FF FF FF FF FF FF"},
                 {1ULL << 56, "FF 01 00 00 00 00 00 00 00"}});
    // Rotating the lowest long leaves just 1, which is why it fits in one byte.
    ExpectForms(&ByteBuf::WriteSlong, &ByteBuf::ReadSlong,
                {{LLONG_MIN, "01"}, {-2, "FF FF FF FF FF FF FF FF FD"}});
    // Above 14 bits a short is marked with FF and two plain bytes, so a negative one takes three
    // bytes.
    ExpectForms(&ByteBuf::WriteShort, &ByteBuf::ReadShort,
                {{0x7F, "7F"}, {0x80, "80 80"}, {0x4000, "FF 40 00"}, {-1, "FF FF FF"}});
    // Here the length mark sits in the low bits and the low byte comes first: 128 is stored as 128
    // << 2 | 1 = 0x0201, giving 01 02.
    ExpectForms(&ByteBuf::WriteUint_Unsafe, &ByteBuf::ReadUint_Unsafe,
                {{127, "FE"},
                 {128, "01 02"},
                 {1 << 14, "03 00 02"},
                 {(1 << 28) - 1, "F7 FF FF FF"},
                 {1 << 28, "0F 00 00 00 02"},
                 {UINT_MAX, "EF FF FF FF 1F"}});

    // The low four bits of a first byte from F0 up are ignored when a uint is read.
    EXPECT_EQ(ByteBuf(Hex("FD 00 00 00 01")).ReadUint(), 1U);
    // C0 starts a three-byte uint, but no short has such a form.
    EXPECT_THROW(ByteBuf(Hex("C0 00 00")).ReadShort(), SerializationException);

    ByteBuf numbers;
    // The fraction is cut off, numbers beyond the range of a long stop at its ends, and NaN
    // becomes 0. The upper end reads back as 0x1p63 because the largest long rounds up to that as
    // a double.
    for (const double number : {-2.9, 1e300, -1e300, std::nan("")}) {
        numbers.WriteNumberAsLong(number);
    }
    for (const double number : {-2.0, 0x1p63, -0x1p63, 0.0}) {
        EXPECT_EQ(numbers.ReadLongAsNumber(), number);
    }
}

TEST(ByteBuf, FixedValuesHaveTheirStoredForm) {
    ExpectForms(&ByteBuf::WriteFshort, &ByteBuf::ReadFshort, {{-2, "FE FF"}});
    // The low half has its top bit set, which must not spread into the high half.
    ExpectForms(&ByteBuf::WriteFlong, &ByteBuf::ReadFlong,
                {{0x80000000, "00 00 00 80 00 00 00 00"}});
    ExpectForms(&ByteBuf::WriteComplex, &ByteBuf::ReadComplex,
                {{{1, 2}, "00 00 00 00 00 00 F0 3F  00 00 00 00 00 00 00 40"}});
    ExpectForms(&ByteBuf::WriteVector3, &ByteBuf::ReadVector3,
                {{{1, 2, 0}, "00 00 80 3F  00 00 00 40  00 00 00 00"}});
    ExpectForms(&ByteBuf::WriteQuaternion, &ByteBuf::ReadQuaternion,
                {{Platform::NoRotation, "00 00 00 00  00 00 00 00  00 00 00 00  00 00 80 3F"}});

    Platform::Matrix4x4 matrix(0);
    matrix[1][0] = 12;
    ByteBuf buffer;
    buffer.WriteMatrix4x4(matrix);
    EXPECT_EQ(buffer.Clone().ReadMatrix4x4(), matrix);
    // The first two stored floats are 0 and 12, so the entry at [1][0] comes second in the stored
    // order. The matrix was read from a clone, which leaves this buffer at its start.
    EXPECT_EQ(ByteBufExtensions::ReadEngineVector2(buffer), Platform::Vector2(0, 12));
}

TEST(ByteBuf, RunsCarryTheirSizeAndNoSizeLeadsOutOfBounds) {
    ByteBuf buffer;
    buffer.WriteString("é");
    buffer.WriteByteBufWithSize(ByteBuf());
    buffer.WriteBytes(Hex("07"));
    buffer.WriteString("x");
    EXPECT_EQ(buffer.ToString(), "02.C3.A9.00.01.07.01.78");
    EXPECT_EQ(buffer.ReadString(), "é");
    buffer.SkipBytes();
    EXPECT_EQ(buffer.ReadBytes(), Hex("07"));
    // Gets the offset of the text's body in the array: the size of "x" is at 6 and its byte at 7.
    // It stays set for the string reads below.
    ByteBuf::StringCacheFinder = [](ByteView, int offset, int) { return std::to_string(offset); };
    EXPECT_EQ(buffer.ReadString(), "7");
    EXPECT_EQ(buffer.TryReadByte(), std::nullopt);

    // The first size asks for one byte too many; the second is INT_MAX, which would overflow if it
    // were added to the position.
    for (const char* data : {"02 41", "F0 7F FF FF FF 41"}) {
        EXPECT_THROW(ByteBuf(Hex(data)).ReadString(), SerializationException);
        EXPECT_THROW(ByteBuf(Hex(data)).ReadBytes(), SerializationException);
    }
    // A size of -1 stands for an empty string and does not reach the finder, but skipping by it
    // would move the position back and is refused.
    EXPECT_EQ(ByteBuf(Hex("F0 FF FF FF FF")).ReadString(), "");
    EXPECT_THROW(ByteBuf(Hex("F0 FF FF FF FF")).SkipBytes(), SerializationException);
    // Negative reader, writer beyond the array, reader beyond writer: the constructor accepts all
    // three, and the first access throws.
    for (const auto& [reader, writer] : {std::pair(-1, 4), {0, 99}, {4, 0}}) {
        ByteBuf broken(buffer.Bytes(), reader, writer);
        EXPECT_THROW(broken.ReadByte(), SerializationException);
        EXPECT_THROW(broken.WriteByte(1), SerializationException);
    }
}

TEST(ByteBuf, CompactsWhenThatMakesRoomAndElseDoubles) {
    ByteBuf small(10);
    small.WriteBytesWithoutSize(Noise(20));
    // The capacity ends at a power of two, neither at the 20 bytes needed nor at 40, twice the
    // doubled 10.
    EXPECT_EQ(small.Capacity(), 32);

    const auto array = std::make_shared<Bytes>(Noise(64));
    ByteBuf buffer(array, 40, 60);
    const Bytes unread = buffer.CopyData();
    // Only 4 bytes are free behind the writer, so the 20 unread bytes move to the front first. The
    // source is the same buffer, so it moves during its own append.
    buffer.WriteByteBufWithoutSize(buffer);
    EXPECT_EQ(buffer.Bytes(), array);
    EXPECT_EQ(std::pair(buffer.ReaderIndex(), buffer.WriterIndex()), std::pair(0, 40));
    EXPECT_EQ(Bytes(array->begin() + 20, array->begin() + 40), unread);

    buffer.SetReaderIndex(20);
    // 20 unread bytes and 44 more fill the 64 exactly, and such an exact fit already takes a new
    // array instead of compacting the old one.
    buffer.EnsureWrite(44);
    EXPECT_EQ(buffer.Capacity(), 64);
    EXPECT_NE(buffer.Bytes(), array);
    EXPECT_EQ(buffer.CopyData(), unread);
    EXPECT_THROW(buffer.EnsureWrite(INT_MAX), std::length_error);
}

TEST(ByteBuf, SegmentsMoveTheirFirstBytesToTheEnd) {
    const std::pair<int, std::string_view> cases[] = {
        {0, "00"}, {127, "7F"}, {200, "80 C8"}, {0x4000, "C0 40 00"}, {0x200000, "E0 20 00 00"}};
    for (const auto& [size, header] : cases) {
        SCOPED_TRACE(size);
        const Bytes body = Noise(size);
        Bytes stored = body;
        // One byte is kept for the size when a segment begins. A longer size overwrites the first
        // body bytes, which go to the end: for 200 the result is 80 C8, then bytes 1 to 199, then
        // byte 0.
        std::ranges::rotate(stored, stored.begin() + std::ssize(Hex(header)) - 1);

        // Just large enough without the longer header, which so moves everything.
        ByteBuf buffer(size + 3);
        buffer.WriteRawTag(0xAA, 0xBB);
        buffer.ReadByte();
        const int oldSize = buffer.BeginWriteSegment();
        buffer.WriteBytesWithoutSize(body);
        buffer.EndWriteSegment(oldSize);
        buffer.WriteByte(0xCC);

        ByteBuf expected(Hex("BB " + std::string(header)));
        expected.WriteBytesWithoutSize(stored);
        expected.WriteByte(0xCC);
        ASSERT_TRUE(buffer == expected);

        buffer.ReadByte();
        ByteBuf view;
        // Reading from a clone leaves the buffer before the segment, so EnterSegment can open the
        // same one again.
        buffer.Clone().ReadSegment(view);
        EXPECT_EQ(view.CopyData(), body);
        const SegmentSaveState state = buffer.EnterSegment();
        EXPECT_EQ(buffer.CopyData(), body);
        // Needs the state EnterSegment returned; the buffer then goes on behind the segment, at
        // CC.
        buffer.LeaveSegment(state);
        EXPECT_EQ(buffer.CopyData(), Hex("CC"));
    }
    const auto failure = [](std::string_view data) {
        return FailureOf<SerializationException>([&] { ByteBuf(Hex(data)).ReadSegment(); });
    };
    // In order: a size of five bytes, a body one byte short, the largest allowed size with no
    // body, and a size that is itself cut off.
    EXPECT_EQ(failure("F0 00 00 00 00"), "exceed max size");
    EXPECT_EQ(failure("80 02 01"), "segment data not enough");
    EXPECT_EQ(failure("EF FF FF FF"), "segment data not enough");
    EXPECT_EQ(failure("E0 00"), "segment data not enough");
}

TEST(ByteBuf, InPlaceReadsMoveOnOnlyWhenTheyHaveAWholeBody) {
    using enum EDeserializeError;
    // The limit is checked before the body is looked for: 0B asks for 11 bytes and is too large,
    // though no body has arrived. F0 is refused on its first byte alone.
    const std::pair<std::string_view, EDeserializeError> cases[] = {
        {"", NOT_ENOUGH},    {"80", NOT_ENOUGH},  {"05 01 02 03", NOT_ENOUGH},
        {"0B", EXCEED_SIZE}, {"F0", EXCEED_SIZE}, {"80 02 01 02 03", OK}};
    for (const auto& [data, result] : cases) {
        ByteBuf buffer(Hex(data));
        ByteBuf body;
        EXPECT_EQ(buffer.TryDeserializeInplaceByteBuf(10, body), result) << data;
        // Two bytes of size and two of body are consumed, and the 03 behind them stays unread.
        // Otherwise the position stays put, so the call can be repeated when more data is there.
        EXPECT_EQ(buffer.ReaderIndex(), result == OK ? 4 : 0);
        EXPECT_EQ(body.ToString(), result == OK ? "01.02" : "");
        EXPECT_EQ(body.Bytes() == buffer.Bytes(), result == OK);
    }
}

TEST(ByteBuf, IsComparedHashedAndParsedByItsUnreadBytes) {
    ByteBuf buffer = ByteBuf::FromString("255,1,2");
    buffer.ReadByte();
    EXPECT_TRUE(buffer == ByteBuf(Hex("01 02")));
    EXPECT_FALSE(buffer == ByteBuf(Hex("01 03")));
    // The consumed 255 does not count. The value fits a start of 17 and hash * 23 + byte: 17 * 23
    // + 1 = 392, then 392 * 23 + 2 = 9018.
    EXPECT_EQ(buffer.GetHashCode(), 9018);
    // The last text is in the style of ToString, which FromString does not take: it wants decimal
    // numbers with commas.
    for (const char* text : {"", "1,", "256", "-1", "0A.FF"}) {
        EXPECT_RAISES(ByteBuf::FromString(text), std::invalid_argument) << text;
    }
    const ByteBuf* released = nullptr;
    ByteBuf pooled(4, [&](const ByteBuf& self) { released = &self; });
    pooled.Release();
    EXPECT_EQ(released, &pooled);
}

}  // namespace
}  // namespace QL::Testing
