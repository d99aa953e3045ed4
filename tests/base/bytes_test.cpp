/*
 * Checks the byte-level helpers: conversion of values and texts, XOR masking and CRC-32. Masking
 * and checksums are compared with slow but obvious counterparts, a loop over single bytes and
 * zlib, on repeatable noise of many lengths. The last test joins the two, since a stream's
 * checksum can be taken as if its first bytes were masked. Ranges that end exactly at the array's
 * end are accepted, those one byte longer refused.
 */
#include <climits>

#include <zlib.h>

#include "base/extensions/stream_extension.h"
#include "base/utility/converter.h"
#include "base/utility/encryption.h"
#include "base/utility/verifier.h"
#include "platform/runtime/memory_stream.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Utility;

Bytes MaskedByHand(Bytes bytes, std::size_t from, std::size_t to, const Bytes& key) {
    for (std::size_t i = from; i < to; ++i) {
        // The key position follows the index in the whole array, not the distance from the start
        // of the range. The key must not be empty, or the remainder has no value.
        bytes[i] ^= key[i % key.size()];
    }
    return bytes;
}

std::int32_t ZlibCrc(ByteView bytes) {
    // The checksums under test are signed, so zlib's unsigned result keeps its bits but changes
    // its type.
    return static_cast<std::int32_t>(crc32_z(0, bytes.data(), bytes.size()));
}

TEST(Converter, ValuesHaveTheirByteForms) {
    EXPECT_EQ(Converter::GetBytes(true), Hex("01"));
    EXPECT_EQ(Converter::GetBytes(u'确'), Hex("6E 78"));
    EXPECT_EQ(Converter::GetBytes(1.0F), Hex("00 00 80 3F"));
    EXPECT_TRUE(Converter::GetBoolean(Hex("02")));
    EXPECT_EQ(Converter::GetInt16(Hex("00 FE FF"), 1), -2);
    EXPECT_EQ(Converter::GetDouble(Hex("AA 00 00 00 00 00 00 F0 BF"), 1), -1.0);
    EXPECT_EQ(Verifier::GetCrc32Bytes(0x01020304), Hex("01 02 03 04"));

    Platform::MemoryStream stream;
    Bytes buffer(5);
    StreamExtension::WriteBigEndian(stream, 0x12345678);
    // Four bytes from index 1 just fill the scratch buffer of five.
    StreamExtension::WriteBigEndian(stream, 0xFF000001U, buffer, 1);
    EXPECT_EQ(stream.Contents(), Hex("12 34 56 78 FF 00 00 01"));

    // Before the start, one byte too few (2 + 4 > 5), and an index that overflows when the length
    // is added.
    for (const int index : {-1, 2, INT_MAX}) {
        EXPECT_FAILS(Converter::GetBytes(1, buffer, index), "Start index is invalid.");
        EXPECT_FAILS(Converter::GetBytesBigEndian(1, buffer, index), "Invalid buffer");
        EXPECT_FAILS(Verifier::GetCrc32Bytes(1, buffer, index), "Offset or length is invalid.");
        EXPECT_RAISES(Converter::GetInt32(buffer, index), std::invalid_argument);
    }
}

TEST(Converter, TextsHaveTheirEncodings) {
    const std::tuple<Encoding, std::string_view, std::string_view> cases[] = {
        {Encoding::Utf8, "41 C3 A9 F0 9F 98 80", "Aé😀"},
        {Encoding::Utf16, "41 00 E9 00 3D D8 00 DE", "Aé😀"},
        {Encoding::Utf16BigEndian, "00 41 00 E9 D8 3D DE 00", "Aé😀"},
        {Encoding::Utf32, "41 00 00 00 E9 00 00 00 00 F6 01 00", "Aé😀"},
        {Encoding::Latin1, "41 E9 3F", "Aé?"},
        {Encoding::Ascii, "41 3F 3F", "A??"},
    };
    // A character the encoding lacks becomes one question mark, even the emoji, which takes two
    // units in UTF-16. That is why the text read back may differ from the one written.
    for (const auto& [encoding, bytes, readBack] : cases) {
        EXPECT_EQ(Converter::GetBytes("Aé😀", encoding), Hex(bytes));
        EXPECT_EQ(Converter::GetString(Hex(bytes), encoding), readBack);
    }
    // Each broken run gives a single replacement character: an overlong form, an encoded surrogate
    // and a sequence cut off at the end.
    EXPECT_EQ(Converter::GetString(Hex("C0 80 41 ED A0 80 42 E4 B8")), "\uFFFDA\uFFFDB\uFFFD");
    // A high surrogate without its partner is replaced and the A after it survives; the odd last
    // byte is replaced too.
    EXPECT_EQ(Converter::GetString(Hex("3D D8 41 00 42"), Encoding::Utf16), "\uFFFDA\uFFFD");

    Bytes buffer(3);
    EXPECT_EQ(Converter::GetBytes("é", buffer, 1), 2);
    EXPECT_EQ(Converter::GetString(buffer, 1, 2), "é");
    EXPECT_THROW(Converter::GetBytes("é", buffer, 2), std::invalid_argument);
}

TEST(Converter, MeasuresByTheScreensDensity) {
    // The density is shared state, so this check holds only until SetScreenDpi is first called in
    // the process.
    EXPECT_FAILS(Converter::GetPixelsFromInches(2), "You must set screen DPI first.");
    Converter::SetScreenDpi(96);
    EXPECT_FLOAT_EQ(Converter::GetPixelsFromInches(2), 192);
    EXPECT_FLOAT_EQ(Converter::GetInchesFromPixels(192), 2);
    EXPECT_FLOAT_EQ(Converter::GetCentimetersFromPixels(96), 2.54F);
    EXPECT_FLOAT_EQ(Converter::GetPixelsFromCentimeters(2.54F), 96);
}

TEST(Encryption, MasksByIndexInTheArrayForEveryKeyLength) {
    const Bytes plain = Noise(5000);
    for (const int keyLength : {1, 3, 4, 7, 64, 100, 1500}) {
        const Bytes key(plain.rbegin(), plain.rbegin() + keyLength);
        for (const auto& [start, length] : {std::pair(0, 5000), {5, 3}, {77, 4001}, {5000, 0}}) {
            SCOPED_TRACE(::testing::Message() << keyLength << " " << start);
            // With a key of 3 bytes and a start of 77, the first byte is masked with key byte 77 %
            // 3 = 2. The empty range at 5000 is valid.
            EXPECT_EQ(Encryption::GetXorBytes(plain, start, length, key),
                      MaskedByHand(plain, start, start + length, key));
        }
        EXPECT_EQ(Encryption::GetXorBytes(plain, key), MaskedByHand(plain, 0, 5000, key));
        // The quick form masks the first 220 bytes and leaves the rest as it was.
        EXPECT_EQ(Encryption::GetQuickXorBytes(plain, key), MaskedByHand(plain, 0, 220, key));
    }
}

TEST(Encryption, RefusesABadKeyOrRangeAndChangesNothing) {
    Bytes bytes = Noise(219);
    const Bytes key = Hex("01 02");
    // The empty key is reported although the start is bad too, so the key is checked first.
    EXPECT_FAILS(Encryption::GetSelfXorBytes(bytes, -1, 1, {}), "Code length is invalid.");
    // One byte less than the 220 that the quick form needs.
    EXPECT_FAILS(Encryption::GetQuickSelfXorBytes(bytes, key), "Start index or length is invalid.");
    EXPECT_FAILS(Encryption::GetSelfXorBytes(bytes, 1, INT_MAX, key),
                 "Start index or length is invalid.");
    // Noise gives the same bytes for the same size, so a fresh copy shows that no refused call had
    // begun to write.
    EXPECT_EQ(bytes, Noise(219));
}

TEST(Verifier, ComputesThePublishedCrc) {
    EXPECT_EQ(Verifier::GetCrc32(AsBytes("123456789")), static_cast<std::int32_t>(0xCBF43926));
    const Bytes bytes = Noise(10'000);
    // The odd offset and every length up to 299 cover the leftovers of any loop that takes several
    // bytes at once.
    for (int length = 0; length < 300; ++length) {
        ASSERT_EQ(Verifier::GetCrc32(bytes, 3, length),
                  ZlibCrc(ByteView(bytes).subspan(3, length)));
    }
    EXPECT_FAILS(Verifier::GetCrc32(bytes, 1, 10'000), "Offset or length is invalid.");

    Verifier::Crc32 castagnoli(0x82F63B78);
    castagnoli.HashCore(bytes);
    // Drops what was hashed so far. The result below is the known CRC-32C of 32 zero bytes, here
    // given as 3 and 29 to show that the state carries over between calls.
    castagnoli.Initialize();
    castagnoli.HashCore(Bytes(3));
    castagnoli.HashCore(Bytes(29));
    EXPECT_EQ(castagnoli.HashFinal(), 0x8A9136AA);
}

TEST(Verifier, ReadsAStreamFromItsPositionAsIfExactlyTheGivenLengthWereMasked) {
    const Bytes bytes = Noise(10'000);
    const Bytes rest(bytes.begin() + 1, bytes.end());
    const Bytes key = Hex("11 22 33");
    Platform::ViewStream stream(bytes);
    // The length says how many bytes are masked, not how many are hashed: the checksum runs to the
    // end of the stream, and -1 masks all 9999 that remain. Key positions count from where the
    // stream stood.
    for (const auto& [length, masked] : {std::pair(0, 0), {220, 220}, {5000, 5000}, {-1, 9999}}) {
        stream.SetPosition(1);
        EXPECT_EQ(Verifier::GetCrc32(stream, key, length),
                  ZlibCrc(MaskedByHand(rest, 0, masked, key)));
    }
    stream.SetPosition(1);
    EXPECT_EQ(Verifier::GetCrc32(stream), ZlibCrc(rest));
    // The call before has read to the end, and the checksum of nothing is 0.
    EXPECT_EQ(Verifier::GetCrc32(stream), 0);
    EXPECT_FAILS(Verifier::GetCrc32(stream, {}, 0), "Code length is invalid.");
}

}  // namespace
}  // namespace QL::Testing
