/*
 * Drives the writer that takes a download's bytes on one thread and puts them into the partial
 * file on a worker. The fixture opens it over a file that already holds two bytes, appends noise
 * in small pieces and collects the reported errors. The tests then end the writing in different
 * ways, by finishing, closing, emptying or running out of disk, and compare the file with what was
 * appended.
 */
#include "resource/download/partial_file_writer.h"

#include <gmock/gmock.h>

#include "base/utility/verifier.h"
#include "platform/async/thread_pool.h"
#include "support/checks.h"
#include "support/temp_directory.h"

namespace QL::Download {
namespace {

using namespace Testing;

constexpr int PieceSize = 64 << 10;

class PartialFileWriting : public testing::Test {
protected:
    /// A writer of the partial file "a.download", which already holds "ab", keeping a CRC.
    std::optional<PartialFileWriter>& Open() {
        directory.Write("a.download", AsBytes(std::string_view("ab")));
        auto file = std::make_unique<PartialFile>(directory / "a.download");
        Utility::Verifier::Crc32 soFar;
        // The CRC has to start from the bytes already in the file, or the final value would cover
        // just the appended ones.
        soFar.HashCore(AsBytes(std::string_view("ab")));
        file->KeepCrc32(soFar);
        writer.emplace(std::move(file), PieceSize,
                       [this](const std::string& error) { failures.push_back(error); });
        return writer;
    }

    /// In the pieces in which a download's bytes arrive.
    void Append(ByteView bytes) {
        for (; !bytes.empty(); bytes = bytes.subspan(std::min<std::size_t>(bytes.size(), 4096))) {
            writer->Append(bytes.first(std::min<std::size_t>(bytes.size(), 4096)));
        }
    }

    [[nodiscard]] Bytes WithStart(ByteView rest) const {
        Bytes whole = {'a', 'b'};
        whole.insert(whole.end(), rest.begin(), rest.end());
        return whole;
    }

    // Declared before the writer and so destroyed after it, when the file is no longer in use.
    const TempDirectory directory;
    // 256 appends of 4096 bytes and one of 100: sixteen full pieces and a short last one, which
    // has to be flushed separately.
    const Bytes noise = Noise((1 << 20) + 100);
    std::optional<PartialFileWriter> writer;
    std::vector<std::string> failures;
};

TEST_F(PartialFileWriting, WritesAllInOrderAndTellsTheLengthAndCrcOnceWritten) {
    Open();
    Append(noise);
    std::optional<PartialFileWriter::Written> written;
    writer->Finish([&](const PartialFileWriter::Written& result) { written = result; });
    // The result arrives through frames, so they must run while the worker writes.
    RunUntil([&] { return written.has_value(); });

    const Bytes whole = WithStart(noise);
    EXPECT_EQ(written->length, std::ssize(whole));
    EXPECT_EQ(written->crc32, Utility::Verifier::GetCrc32(whole));
    writer->MoveTo(directory / "a");
    writer.reset();
    EXPECT_TRUE(directory.Read("a") == whole);
    EXPECT_FALSE(directory.Read("a.download"));
    EXPECT_THAT(failures, testing::IsEmpty());
}

TEST_F(PartialFileWriting, ACloseWaitsForTheWorkerAndKeepsAllThatWasAppended) {
    Open();
    Append(noise);
    writer->Close();
    // Closed at once, with the worker a few pieces behind and the last piece not handed over.
    EXPECT_TRUE(directory.Read("a.download") == WithStart(noise));

    Open();
    Append(noise);
    // Drops the "ab" and the noise alike, whether written or still waiting; what is appended later
    // starts the file anew.
    writer->Empty();
    Append(AsBytes(std::string_view("xyz")));
    // Destroying the writer without a Close still writes the three bytes.
    writer.reset();
    EXPECT_EQ(AsText(directory.Read("a.download").value()), "xyz");
    EXPECT_THAT(failures, testing::IsEmpty());
}

TEST_F(PartialFileWriting, AFailureToWriteIsToldOnceAndEndsTheWriting) {
    Open();
    {
        const FullDisk fullDisk(100'000);
        Append(noise);
        bool isWritten = false;
        writer->Finish([&](const PartialFileWriter::Written&) { isWritten = true; });
        RunUntil([&] { return !failures.empty(); });
        // Any work still under way reports in the next frame.
        Platform::ThreadPool::Join();
        StepFrames();
        EXPECT_FALSE(isWritten);
        // Destroyed while the limit still holds, so that its closing cannot write the rest after
        // all or report a second failure.
        writer.reset();
    }
    EXPECT_THAT(failures, testing::ElementsAre(testing::HasSubstr("File too large")));
    // What the disk took stays, and no more.
    const Bytes kept = directory.Read("a.download").value();
    // Those are "ab" and 99,998 bytes of noise. After 2 + 65,536 bytes the next piece fits just in
    // part, with 34,462 bytes, and that part is kept.
    EXPECT_EQ(kept.size(), 100'000);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), WithStart(noise).begin()));
}

}  // namespace
}  // namespace QL::Download
