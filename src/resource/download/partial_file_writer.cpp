#include "resource/download/partial_file_writer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/async/thread_pool.h"

namespace QL::Download {
namespace {

/// Writing more at once is no faster, and each agent holds up to four pieces.
constexpr int MaxPieceSize = 128 << 10;
/// Pieces that wait for the worker, besides the one that it writes.
constexpr std::size_t MaxWaitingPieces = 2;

}  // namespace

struct PartialFileWriter::State {
    explicit State(std::unique_ptr<PartialFile> partial) : file(std::move(partial)) {}

    /// On the worker, while `isWorking`: writes the pieces until none is left.
    void Drain();
    /// In the frame loop, after a drain.
    void Report();

    std::mutex mutex;
    std::condition_variable changed;
    /// The worker's while `isWorking`, the main thread's otherwise.
    std::unique_ptr<PartialFile> file;
    std::deque<Bytes> pieces;
    /// Written pieces, whose memory the next ones take over.
    std::vector<Bytes> spares;
    /// From a job's submission to the end of its drain.
    bool isWorking = false;
    bool isFinishing = false;
    std::optional<Whole> whole;
    std::optional<std::string> failure;
    std::optional<Written> written;

    // The main thread's alone.
    FailureHandler onFailure;
    WrittenHandler onWritten;
};

class PartialFileWriter::Job final : public Platform::ThreadPool::Job {
public:
    explicit Job(std::shared_ptr<State> state) : m_State(std::move(state)) {}

    void Work() noexcept override { m_State->Drain(); }
    void Complete() override { m_State->Report(); }

private:
    std::shared_ptr<State> m_State;
};

void PartialFileWriter::State::Drain() {
    std::unique_lock lock(mutex);
    while (!pieces.empty()) {
        Bytes piece = std::move(pieces.front());
        pieces.pop_front();
        lock.unlock();
        std::optional<std::string> error;
        try {
            file->Append(piece);
        } catch (const std::exception& e) {
            error = e.what();
        }
        piece.clear();
        lock.lock();
        if (error) {
            failure = std::move(error);
            pieces.clear();
        } else if (spares.size() < MaxWaitingPieces) {
            spares.push_back(std::move(piece));
        }
        changed.notify_all();
    }
    if (isFinishing && !failure && !written) {
        Written result{
            .length = file->Length(),
            .crc32 = file->KeepsCrc32() ? std::optional(file->GetCrc32()) : std::nullopt};
        if (whole && result.length == whole->length &&
            (!whole->crc32 || result.crc32 == whole->crc32)) {
            try {
                file->MoveTo(whole->path);
                file.reset();
                result.isMoved = true;
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        if (!failure) {
            written = result;
        }
    }
    isWorking = false;
    changed.notify_all();
}

void PartialFileWriter::State::Report() {
    std::function<void()> report;
    {
        const std::scoped_lock lock(mutex);
        if (failure && onFailure) {
            onWritten = nullptr;
            report = [handler = std::exchange(onFailure, nullptr), error = *failure] {
                handler(error);
            };
        } else if (written && onWritten) {
            report = [handler = std::exchange(onWritten, nullptr), result = *written] {
                handler(result);
            };
        }
    }
    // Unlocked, as a handler may close the writer.
    if (report) {
        report();
    }
}

PartialFileWriter::PartialFileWriter(std::unique_ptr<PartialFile> file, int pieceSize,
                                     FailureHandler onFailure)
    : m_State(std::make_shared<State>(std::move(file))),
      m_PieceSize(static_cast<std::size_t>(std::clamp(pieceSize, 1, MaxPieceSize))) {
    m_State->onFailure = std::move(onFailure);
}

PartialFileWriter::~PartialFileWriter() {
    Close();
}

void PartialFileWriter::Append(ByteView bytes) {
    // A chunk stays whole: a piece goes over once it holds at least the piece size, so that a small
    // piece size never writes a few bytes at a time.
    if (m_Piece.capacity() < m_PieceSize) {
        m_Piece.reserve(m_PieceSize + bytes.size());
    }
    m_Piece.insert(m_Piece.end(), bytes.begin(), bytes.end());
    if (m_Piece.size() >= m_PieceSize) {
        HandOver();
    }
}

void PartialFileWriter::HandOver() {
    State& state = *m_State;
    std::unique_lock lock(state.mutex);
    state.changed.wait(
        lock, [&] { return state.pieces.size() < MaxWaitingPieces || state.failure.has_value(); });
    if (state.failure || !state.file) {
        m_Piece.clear();
        return;
    }
    state.pieces.push_back(std::move(m_Piece));
    m_Piece = {};
    if (!state.spares.empty()) {
        m_Piece = std::move(state.spares.back());
        state.spares.pop_back();
    }
    if (!std::exchange(state.isWorking, true)) {
        Platform::ThreadPool::Submit(std::make_unique<Job>(m_State));
    }
}

void PartialFileWriter::Empty() {
    State& state = *m_State;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return !state.isWorking; });
    m_Piece.clear();
    if (state.file && !state.failure) {
        state.file->Empty();
    }
}

void PartialFileWriter::Finish(WrittenHandler onWritten, std::optional<Whole> whole) {
    if (!m_Piece.empty()) {
        HandOver();
    }
    State& state = *m_State;
    const std::scoped_lock lock(state.mutex);
    if (!state.file) {
        return;
    }
    state.onWritten = std::move(onWritten);
    state.whole = std::move(whole);
    state.isFinishing = true;
    if (!std::exchange(state.isWorking, true)) {
        Platform::ThreadPool::Submit(std::make_unique<Job>(m_State));
    }
}

void PartialFileWriter::MoveTo(const std::string& path) {
    State& state = *m_State;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&] { return !state.isWorking; });
    if (!state.file) {
        throw std::logic_error("The partial file is closed.");
    }
    state.file->MoveTo(path);
}

void PartialFileWriter::Close() {
    State& state = *m_State;
    std::unique_lock lock(state.mutex);
    state.onFailure = nullptr;
    state.onWritten = nullptr;
    // What has been handed over is written first, so that the file keeps all that arrived.
    state.changed.wait(lock, [&] { return !state.isWorking; });
    if (state.file && !state.failure && !m_Piece.empty()) {
        try {
            state.file->Append(m_Piece);
        } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): fetched again later
        }
    }
    m_Piece = {};
    state.file.reset();
    state.spares.clear();
}

}  // namespace QL::Download
