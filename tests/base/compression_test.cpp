/*
 * Checks packing and unpacking of byte buffers, slices and streams. The compression functions pass
 * their work to the installed helper, which is DefaultCompressionHelper until a test swaps it.
 * Failures come back in two ways: damaged data or an unwritable target gives an empty result or
 * false, while bad arguments and a throwing helper raise an exception.
 */
#include "base/utility/default_compression_helper.h"
#include "platform/runtime/memory_stream.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Utility::Compression;
using Platform::MemoryStream;

/// "hello", as another writer stores it: with a file name and another time.
constexpr std::string_view Foreign =
    "1F 8B 08 08 01 00 00 00 02 FF 61 00 CB 48 CD C9 C9 07 00 86 A6 10 36 05 00 00 00";

class Compression : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so a helper replaced in one test is the
    // default again in the next.
    Compression() { SetCompressionHelper(std::make_shared<DefaultCompressionHelper>()); }
};

TEST_F(Compression, WritesTheFixedHeaderAndReadsItsOwnOutput) {
    for (const Bytes& plain : {Bytes(), Noise(20'000), Bytes(4096), Bytes(1 << 20)}) {
        const Bytes packed = Compress(plain).value();
        EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 8), Hex("1F 8B 08 00 19 86 02 20"));
        EXPECT_TRUE(IsSupportedCompression(packed));
        EXPECT_EQ(Decompress(packed), plain);
    }
}

TEST_F(Compression, AppendsToAStreamWithoutTouchingWhatIsInIt) {
    MemoryStream stream;
    stream.Write(AsBytes("12345678"));
    ASSERT_TRUE(Compress(AsBytes("-abc-"), 1, 3, stream));

    stream.SetPosition(0);
    // The prefix is eight characters, so the packed data starts at position 8. Decompress gets the
    // stream just as this check leaves it; a SetPosition in between would change what is tested.
    EXPECT_FALSE(IsSupportedCompression(stream));
    EXPECT_EQ(Decompress(stream), Hex("61 62 63"));
    stream.SetPosition(8);
    EXPECT_TRUE(IsSupportedCompression(stream));
    EXPECT_TRUE(AsText(stream.Contents()).starts_with("12345678"));
}

TEST_F(Compression, InflatesForeignGzipButDoesNotClaimIt) {
    EXPECT_FALSE(IsSupportedCompression(Hex(Foreign)));
    EXPECT_FALSE(IsSupportedCompression(Hex("1F 8B 08 00 19 86 02")));
    // Two gzip members back to back form one valid gzip file, whose content is both texts joined.
    const std::string twice = std::string(Foreign) + " " + std::string(Foreign);
    EXPECT_EQ(AsText(Decompress(Hex(twice)).value()), "hellohello");

    MemoryStream stream(Hex("1F 8B 08 00 01 00 00 00 AA"));
    // Bytes 4 to 7 are overwritten in place, the ninth stays, and ReadToEnd must still give the
    // whole stream with no SetPosition before it.
    DefaultCompressionHelper::ProcessHeader(stream);
    EXPECT_EQ(stream.ReadToEnd(), Hex("1F 8B 08 00 19 86 02 20 AA"));
}

TEST_F(Compression, NeverTakesDamagedDataForWhole) {
    Bytes packed = Compress(Noise(300)).value();
    // Starts at 0, because no bytes at all must not pass for an empty plain text, and stops before
    // the full length, which would succeed.
    for (int length = 0; length < std::ssize(packed); ++length) {
        ASSERT_EQ(Decompress(packed, 0, length), std::nullopt) << length;
    }
    for (std::size_t i = 15; i < packed.size(); ++i) {
        // Flipping the same bit twice restores the byte, so one byte is wrong at a time and packed
        // is whole again for the checks below.
        packed[i] ^= 0x10;
        ASSERT_EQ(Decompress(packed), std::nullopt) << i;
        packed[i] ^= 0x10;
    }
    Platform::ViewStream unwritable({});
    EXPECT_FALSE(Decompress(packed, unwritable));
    EXPECT_FALSE(Compress(packed, unwritable));
    packed.push_back(0x1F);
    EXPECT_EQ(Decompress(packed), std::nullopt);
}

TEST_F(Compression, ChecksItsArgumentsAndWrapsAHelpersFailure) {
    struct Broken final : ICompressionHelper {
        using Stream = Platform::Stream;
        bool Compress(ByteView, Stream&) override { throw std::runtime_error("a"); }
        bool Compress(Stream&, Stream&) override { throw FrameworkException("own"); }
        bool Decompress(ByteView, Stream&) override { throw std::runtime_error("b"); }
        bool Decompress(Stream&, Stream&) override { return false; }
        bool IsSupportedCompression(Stream&) override { return false; }
        bool IsSupportedCompression(ByteView) override { return false; }
    };
    const Bytes bytes(12);
    MemoryStream stream;
    // 5 + 10 is 15, past the 12 bytes. The same call without a helper reports the helper instead,
    // so that check comes first.
    EXPECT_FAILS(Compress(bytes, 5, 10), "Offset or length is invalid.");
    SetCompressionHelper(std::make_shared<Broken>());
    EXPECT_FAILS(Compress(bytes), "Can not compress with exception 'a'.");
    EXPECT_FAILS(Decompress(bytes), "Can not decompress with exception 'b'.");
    // A FrameworkException passes through unchanged, while the runtime_error above is wrapped in a
    // message that names the operation.
    EXPECT_FAILS(Compress(stream), "own");
    SetCompressionHelper(nullptr);
    EXPECT_FAILS(Compress(bytes, 5, 10), "Compressed helper is invalid.");
    EXPECT_FAILS(IsSupportedCompression(bytes), "Compressed helper is invalid.");
}

}  // namespace
}  // namespace QL::Testing
