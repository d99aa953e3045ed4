/*
 * Pins down the stored bytes of integers, masked strings and versioned frames, so that a change of
 * format makes a test fail. Written and Read run one function against a memory stream of its own.
 * A frame is a three-byte header, a version byte and a body, and the callback registered for that
 * version writes or reads the body.
 */
#include <climits>

#include "base/serialization/binary_extension.h"
#include "base/serialization/framework_serializer.h"
#include "platform/runtime/memory_stream.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace BinaryExtension;
using Platform::EndOfStreamError;
using Platform::MemoryStream;
using Platform::Stream;

Bytes Written(auto write, const auto&... arguments) {
    MemoryStream stream;
    write(stream, arguments...);
    return stream.Contents();
}

auto Read(std::string_view hex, auto read, const auto&... arguments) {
    MemoryStream stream(Hex(hex));
    return read(stream, arguments...);
}

struct Serializer final : FrameworkSerializer<int> {
    // These letters are the bytes 41 42 43 in the frames below.
    [[nodiscard]] Header GetHeader() const override { return {'A', 'B', 'C'}; }
};

TEST(BinaryExtension, SevenBitIntegersHaveTheirStoredForm) {
    // Each byte carries seven bits, lowest first, and its top bit says that another follows. 300
    // is 2 * 128 + 44: 44 with the top bit set is AC, then comes 02. Negative values are stored as
    // unsigned 32-bit ones, so -1 takes five bytes, the last with the four bits that remain.
    const std::pair<std::int32_t, std::string_view> cases[] = {{0, "00"},
                                                               {127, "7F"},
                                                               {128, "80 01"},
                                                               {300, "AC 02"},
                                                               {16384, "80 80 01"},
                                                               {-1, "FF FF FF FF 0F"},
                                                               {INT_MIN, "80 80 80 80 08"}};
    for (const auto& [value, stored] : cases) {
        EXPECT_EQ(Written(Write7BitEncodedInt32, value), Hex(stored));
        EXPECT_EQ(Read(stored, Read7BitEncodedInt32), value);
    }
    constexpr std::string_view Longest = "FF FF FF FF FF FF FF FF FF 01";
    EXPECT_EQ(Written(Write7BitEncodedInt64, -1), Hex(Longest));
    EXPECT_EQ(Read(Longest, Read7BitEncodedInt64), -1);
    // Four groups of seven leave four bits for the fifth byte. The bits above those are dropped,
    // so 7F reads like 0F.
    EXPECT_EQ(Read("FF FF FF FF 7F", Read7BitEncodedInt32), -1);

    // The fifth byte of Longest still announces another, more than 32 bits can need. Running out
    // of bytes is a different error, as the last check shows.
    EXPECT_FAILS(Read(Longest, Read7BitEncodedInt32), "7 bit encoded int is invalid.");
    EXPECT_FAILS(Read("80 80 80 80 80 80 80 80 80 80 01", Read7BitEncodedUInt64),
                 "7 bit encoded int is invalid.");
    EXPECT_THROW(Read("80 80", Read7BitEncodedUInt32), EndOfStreamError);
}

TEST(BinaryExtension, MaskedStringsHaveTheirStoredForm) {
    const Bytes key = Hex("01 10");
    // The length comes first, unmasked. The key then repeats over the text: 61 ^ 01 = 60, 62 ^ 10
    // = 72, 63 ^ 01 = 62.
    EXPECT_EQ(Written(WriteEncryptedString, "abc", key), Hex("03 60 72 62"));
    EXPECT_EQ(Read("03 60 72 62", ReadEncryptedString, key), "abc");
    // An empty key is accepted for an empty text, but refused below for a text with something to
    // mask.
    EXPECT_EQ(Written(WriteEncryptedString, "", Bytes()), Hex("00"));
    EXPECT_EQ(Read("00", ReadEncryptedString, Bytes()), "");
    EXPECT_THROW(Read("03 60 72", ReadEncryptedString, key), EndOfStreamError);

    MemoryStream stream;
    // The length is stored in one byte, so 255 characters are the most that fit and 256 are
    // refused.
    const std::string tooLong(256, 'x');
    EXPECT_FAILS(WriteEncryptedString(stream, tooLong, key),
                 "String '" + tooLong + "' is too long.");
    EXPECT_FAILS(WriteEncryptedString(stream, "a", {}), "Code length is invalid.");
    // Both failing calls must have written nothing, or the read from position 0 would meet their
    // bytes first.
    WriteEncryptedString(stream, tooLong.substr(1), key);
    stream.SetPosition(0);
    EXPECT_EQ(ReadEncryptedString(stream, key), tooLong.substr(1));
}

TEST(FrameworkSerializer, WritesTheFrameOfTheHighestVersion) {
    Serializer serializer;
    MemoryStream stream;
    EXPECT_FAILS(serializer.Serialize(stream, 1), "No serialize callback registered.");
    EXPECT_FAILS(serializer.RegisterSerializeCallback(9, nullptr),
                 "Serialize callback is invalid.");
    // Registered out of order, so the highest version is not the one added last. Version 0 returns
    // false, to show that Serialize passes on the callback's result.
    for (const int version : {0, 2, 1}) {
        serializer.RegisterSerializeCallback(static_cast<std::uint8_t>(version),
                                             [=](Stream& body, int data) {
                                                 Write7BitEncodedInt32(body, data + version);
                                                 return version != 0;
                                             });
    }
    EXPECT_TRUE(serializer.Serialize(stream, 0x10));
    EXPECT_FALSE(serializer.Serialize(stream, 0x10, 0));
    EXPECT_FAILS(serializer.Serialize(stream, 0x10, 7), "Serialize callback '7' is not exist.");
    // In hex, version 2 writes 10 + 2 = 12 and version 0 writes 10. Version 7 is missed only after
    // the header and version byte are out, so a call that throws can still have added to the
    // stream.
    EXPECT_EQ(stream.Contents(), Hex("41 42 43 02 12  41 42 43 00 10  41 42 43 07"));
}

TEST(FrameworkSerializer, ChecksTheFrameBeforeTheBody) {
    Serializer serializer;
    serializer.RegisterDeserializeCallback(1, Read7BitEncodedInt32);
    serializer.RegisterTryGetValueCallback(1, [](Stream& body, std::string_view key) {
        // The braces make the stored value an int, the exact type that the any_cast below asks
        // for.
        return key == "first" ? std::optional<std::any>(int{body.ReadByte()}) : std::nullopt;
    });
    const auto deserialize = [&](Stream& stream) { return serializer.Deserialize(stream); };
    const auto getFirst = [&](Stream& stream) { return serializer.TryGetValue(stream, "first"); };
    EXPECT_EQ(Read("41 42 43 01 05", deserialize), 5);
    EXPECT_EQ(std::any_cast<int>(Read("41 42 43 01 05", getFirst).value()), 5);

    // Past the end a byte reads as 255. An empty file therefore shows three times the character ÿ,
    // number 255, as its header, and a file that ends after the header asks for version 255.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "Header is invalid, need 'ABC', current 'ÿÿÿ'."},
        {"41 42 44 01 05", "Header is invalid, need 'ABC', current 'ABD'."},
        {"41 42 43 02 05", "Deserialize callback '2' is not exist."},
        {"41 42 43", "Deserialize callback '255' is not exist."},
    };
    for (const auto& [file, message] : cases) {
        EXPECT_FAILS(Read(file, deserialize), message);
        // TryGetValue answers the same bad frames with an empty result instead of an exception.
        EXPECT_FALSE(Read(file, getFirst).has_value());
    }
}

}  // namespace
}  // namespace QL::Testing
