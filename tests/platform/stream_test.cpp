#include <filesystem>

#include "platform/runtime/file_stream.h"
#include "platform/runtime/memory_stream.h"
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
        stream->SetPosition(5);
        EXPECT_EQ(stream->TryReadByte(), std::nullopt);
        stream->WriteByte(6);
        stream->SetPosition(1);
        stream->WriteByte(9);
        EXPECT_EQ(stream->ReadToEnd(), Hex("03 00 00 06"));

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
    file.SetPosition(Far);
    file.WriteByte(7);

    FileStream reader(directory / "sparse", FileMode::Read);
    EXPECT_EQ(reader.Length(), Far + 1);
    reader.SetPosition(Far);
    EXPECT_EQ(reader.ReadByte(), 7);
    EXPECT_THROW(reader.WriteByte(1), std::system_error);

    EXPECT_THAT(
        FailureOf<std::system_error>([&] { FileStream(directory / "no", FileMode::ReadWrite); }),
        HasSubstr(directory / "no"));
    EXPECT_EQ(ReadFile(directory / "no"), std::nullopt);
}

TEST(ReplaceFile, LeavesTheOldContentsOrTheNew) {
    const TempDirectory directory;
    const std::string path = directory / "new/file";
    ReplaceFile(path, Hex("01 02"));
    {
        const FullDisk full(10);
        EXPECT_THROW(ReplaceFile(path, Noise(100)), std::system_error);
    }
    EXPECT_EQ(directory.Read("new/file"), Hex("01 02"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    directory.Write("new/file.tmp", Noise(100));
    ReplaceFile(path, Hex("03"));
    EXPECT_EQ(directory.Read("new/file"), Hex("03"));
}

}  // namespace
}  // namespace QL::Testing
