#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "resource/download/partial_file.h"

namespace QL::Download {

/// Appends to a partial file, and hashes what it appends, on a worker, in the order handed over.
/// The main thread gathers bytes into pieces and hands them over, and hears of the end or of a
/// failure in the frame loop. It waits only while the worker is a few pieces behind, so that a
/// download holds a few pieces at most however quickly it arrives and however large it is. Main
/// thread only.
class PartialFileWriter {
public:
    struct Written {
        /// The length of the file.
        std::int64_t length = 0;
        /// Of the whole file, when the file keeps one.
        std::optional<std::int32_t> crc32;
        /// Whether the file has its name, and is closed.
        bool isMoved = false;
    };

    /// What a file has to be to take its name once it is written.
    struct Whole {
        std::string path;
        std::int64_t length = 0;
        std::optional<std::int32_t> crc32;
    };

    using FailureHandler = std::function<void(const std::string& errorMessage)>;
    using WrittenHandler = std::function<void(const Written& written)>;

    /// Takes over a file that nothing has been appended to yet. What is appended goes to the worker
    /// once `pieceSize` bytes or more have gathered, each append whole; nothing smaller goes to the
    /// file before Finish or Close. `onFailure` hears of the first failure to write, unless the
    /// writer is closed first.
    PartialFileWriter(std::unique_ptr<PartialFile> file, int pieceSize, FailureHandler onFailure);

    /// Closes.
    ~PartialFileWriter();

    PartialFileWriter(const PartialFileWriter&) = delete;
    PartialFileWriter& operator=(const PartialFileWriter&) = delete;

    /// Ignored after a failure.
    void Append(ByteView bytes);

    /// Drops what has been appended, and what the file held. Throws what the disk says.
    void Empty();

    /// Once all that was appended is in the file, `onWritten` in the frame loop, unless the writer
    /// fails or is closed first. A file that is `whole` has its name by then, given by the worker:
    /// a failure to give it is a failure to write. Append no more afterwards.
    void Finish(WrittenHandler onWritten, std::optional<Whole> whole = std::nullopt);

    /// After the writer was finished: gives the file its name. Throws what the disk says.
    void MoveTo(const std::string& path);

    /// Writes what has been appended, as far as the disk allows, and closes the file. Waits for the
    /// worker, which touches the file no more; no handler is called afterwards.
    void Close();

private:
    struct State;
    class Job;

    /// Waits while the worker has as many pieces as it may hold.
    void HandOver();

    std::shared_ptr<State> m_State;
    const std::size_t m_PieceSize;
    Bytes m_Piece;
};

}  // namespace QL::Download
