/*
 * Exercises file, memory and slice streams as well as the replacement of whole files, mostly by
 * comparing bytes after a series of moves and writes. Files and memory go through the same steps,
 * so a difference between them fails the test. Other tests use offsets beyond 32 bits in sparse
 * files, or make a write fail. Everything on disk lives in a temporary directory that is declared
 * first and so outlives the streams.
 */
#include <filesystem>

#include "platform/runtime/file_stream.h"
#include "platform/runtime/memory_stream.h"
#include "platform/runtime/slice_stream.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Testing {
namespace {

using namespace Platform;

TEST(Stream, FilesAndMemoryBehaveAlike) {
    const TempDirectory directory;
    FileStream file(directory / "file", FileMode::Create);
    MemoryStream memory;
    for (Stream* stream : std::initializer_list<Stream*>{&file, &memory}) {
        stream->Write(Hex("01 02 03"));
        // Moving past the end is allowed and reads nothing. Writing 6 at position 5 then fills
        // positions 3 and 4 with zeros, and 9 replaces the byte at 1, so reading on from 2 gives
        // 03 00 00 06.
        stream->SetPosition(5);
        EXPECT_EQ(stream->TryReadByte(), std::nullopt);
        stream->WriteByte(6);
        stream->SetPosition(1);
        stream->WriteByte(9);
        EXPECT_EQ(stream->ReadToEnd(), Hex("03 00 00 06"));

        // Two of the six bytes are left, so asking for three must throw instead of filling the
        // buffer in part.
        stream->SetPosition(4);
        Bytes three(3);
        EXPECT_THROW(stream->ReadExactly(three), EndOfStreamError);
        EXPECT_THROW(stream->SetPosition(-1), std::invalid_argument);
    }
    EXPECT_EQ(directory.Read("file"), Hex("01 09 03 00 00 06"));
}

TEST(FileStream, ReachesBeyondFourGigabytesAndReportsFailures) {
    const TempDirectory directory;
    constexpr std::int64_t Far = 5LL << 30;
    FileStream file(directory / "sparse", FileMode::Create);
    // Only the byte at 5 GiB is written, so a file system with sparse files need not store the
    // rest.
    file.SetPosition(Far);
    file.WriteByte(7);

    FileStream reader(directory / "sparse", FileMode::Read);
    EXPECT_EQ(reader.Length(), Far + 1);
    reader.SetPosition(Far);
    EXPECT_EQ(reader.ReadByte(), 7);
    EXPECT_THROW(reader.WriteByte(1), std::system_error);

    // Opening for reading and writing does not create a missing file, and the error names the
    // path. ReadFile reports the same absence as an empty optional.
    EXPECT_THAT(
        FailureOf<std::system_error>([&] { FileStream(directory / "no", FileMode::ReadWrite); }),
        HasSubstr(directory / "no"));
    EXPECT_EQ(ReadFile(directory / "no"), std::nullopt);
}

TEST(SliceStream, ReadsAStretchBeyondFourGigabytes) {
    const TempDirectory directory;
    constexpr std::int64_t Far = (std::int64_t{4} << 30) + 1;
    FileStream(directory / "sparse", FileMode::Create).SetLength(Far + 2);
    FileStream file(directory / "sparse", FileMode::ReadWrite);
    file.SetPosition(Far);
    file.Write(Hex("07 08"));

    const auto open = [&] {
        return std::make_unique<FileStream>(directory / "sparse", FileMode::Read);
    };
    // Starts at exactly 4 GiB, one byte before the data. An offset cut to 32 bits would read the
    // start of the file, which is all zeros. The second slice needs Far + 3 bytes of a file that
    // has Far + 2.
    SliceStream slice(open(), Far - 1, 3);
    EXPECT_EQ(slice.ReadToEnd(), Hex("00 07 08"));
    EXPECT_THROW(SliceStream(open(), Far, 3), EndOfStreamError);
}

// Held in memory, a position is never taken modulo what a pointer can reach.
TEST(MemoryStream, RefusesAPositionBeyondWhatMemoryHolds) {
    const std::uint64_t most = Bytes().max_size();
    for (const std::int64_t position :
         {static_cast<std::int64_t>(most), (std::int64_t{1} << 32) + 1}) {
        // The second position, 2^32 + 1, is tested only where vectors are limited to less, as with
        // 32-bit pointers. Cut to 32 bits it would become 1 and wrongly hit the second of the
        // three bytes.
        if (static_cast<std::uint64_t>(position) < most) {
            continue;
        }
        MemoryStream memory(Hex("01 02 03"));
        memory.SetPosition(position);
        EXPECT_EQ(memory.TryReadByte(), std::nullopt);
        EXPECT_THROW(memory.WriteByte(9), std::length_error);
        EXPECT_EQ(memory.Length(), 3);
    }
}

TEST(ReplaceFile, LeavesTheOldContentsOrTheNew) {
    const TempDirectory directory;
    const std::string path = directory / "new/file";
    ReplaceFile(path, Hex("01 02"));
    {
        // Limited to this block, so that the checks and the replacement after it can write again.
        const FullDisk full(10);
        EXPECT_THROW(ReplaceFile(path, Noise(100)), std::system_error);
    }
    EXPECT_EQ(directory.Read("new/file"), Hex("01 02"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A leftover temporary file, longer than the new contents. None of its bytes may end up in the
    // result.
    directory.Write("new/file.tmp", Noise(100));
    ReplaceFile(path, Hex("03"));
    EXPECT_EQ(directory.Read("new/file"), Hex("03"));
}

}  // namespace
}  // namespace QL::Testing
