#include "resource/download/download_agent.h"

#include <filesystem>

#include "base/utility/text.h"
#include "platform/async/completion_source.h"
#include "platform/async/main_thread.h"
#include "platform/async/thread_pool.h"
#include "platform/runtime/scope_exit.h"

namespace QL::Download {
namespace {

namespace fs = std::filesystem;
using Utility::Verifier::Crc32;

Crc32 Hash(Platform::Stream& file, const std::stop_token& stop) {
    Crc32 hasher;
    std::array<std::uint8_t, 65536> buffer;
    while (const std::size_t count = stop.stop_requested() ? 0 : file.Read(buffer)) {
        hasher.HashCore(ByteView(buffer).first(count));
    }
    return hasher;
}

/// Whether the file's length is not `length`; false without one.
bool IsNotOfLength(const std::string& path, std::optional<std::int64_t> length) {
    return length && fs::file_size(path) != static_cast<std::uintmax_t>(*length);
}

/// Lets what began after a download that ends before it could say that it started wait for the
/// download that began before it.
Platform::Task<> TellAfter(Platform::Task<> before, Platform::CompletionSource<> told) {
    // Also when the end of the frame loop cancels it.
    const Platform::ScopeExit tell([told] { told.SetResult(); });
    co_await std::move(before);
}

/// On a worker. Null when the target is there at its length and `mayBeWhole`: whether it is whole
/// is then for its CRC-32 to say. Otherwise the target is gone, and the partial file is open to go
/// on from what it holds.
std::unique_ptr<PartialFile> Open(const std::string& target, const std::string& partial,
                                  const fs::path& folder, std::optional<std::int64_t> length,
                                  bool mayBeWhole) {
    if (fs::is_regular_file(target)) {
        if (mayBeWhole && !IsNotOfLength(target, length)) {
            return nullptr;
        }
        fs::remove(target);
    }
    fs::create_directories(folder);
    // It is no beginning of the file, and hashing it could take longer than the download.
    if (length && fs::exists(partial) &&
        fs::file_size(partial) > static_cast<std::uintmax_t>(*length)) {
        fs::remove(partial);
    }
    return std::make_unique<PartialFile>(partial);
}

}  // namespace

void DownloadAgent::Initialize() {
    using Platform::Bind;
    m_Helper.DownloadAgentHelperRestart.Add(Bind<&DownloadAgent::OnRestart>(this));
    m_Helper.DownloadAgentHelperUpdateBytes.Add(Bind<&DownloadAgent::OnUpdateBytes>(this));
    m_Helper.DownloadAgentHelperUpdateLength.Add(Bind<&DownloadAgent::OnUpdateLength>(this));
    m_Helper.DownloadAgentHelperComplete.Add(Bind<&DownloadAgent::OnComplete>(this));
    m_Helper.DownloadAgentHelperError.Add(Bind<&DownloadAgent::OnError>(this));
}

StartTaskStatus DownloadAgent::Start(DownloadTask& task) {
    std::string path = fs::absolute(task.DownloadPath()).lexically_normal().string();
    if (!m_Shared.busyPaths.insert(path).second) {
        return StartTaskStatus::HasToWait;
    }
    m_BusyPath = std::move(path);
    m_Task = &task;
    m_Stop = {};
    task.SetStatus(DownloadTaskStatus::Doing);
    Begin(m_Stop.get_token()).Forget();

    switch (task.Status()) {
        case DownloadTaskStatus::Done: return StartTaskStatus::Done;
        case DownloadTaskStatus::Error: return StartTaskStatus::UnknownError;
        default: return StartTaskStatus::CanResume;
    }
}

Platform::Task<> DownloadAgent::Begin(std::stop_token stop) try {
    const std::string target = m_Task->DownloadPath();
    const std::string partial = PartialPathOf(target);
    const std::optional<std::int32_t> verifyCode = m_Task->VerifyCode();
    const std::optional<std::int64_t> expectedLength = m_Task->ExpectedLength();

    // However this ends, the download that began after this one may then say that it started, once
    // the one before this has: in the next pass, since a coroutine that ends early ends in the
    // middle of anything.
    const Platform::CompletionSource<> told;
    std::optional<Platform::Task<>> before = std::exchange(m_Shared.lastStartTold, told.GetTask());
    const Platform::ScopeExit letTheNextTell([&before, told] {
        if (before && !before->IsDone()) {
            TellAfter(*before, told).Forget();
        } else {
            Platform::MainThread::Post([told] { told.SetResult(); });
        }
    });

    // Looking into a folder and making a file may take the disk a millisecond or more, which a
    // patch of many small files would otherwise spend on the main thread, file after file. A reset
    // stops the token, and the coroutine ends where it waits.
    const auto open = [&, folder = fs::path(m_BusyPath).parent_path()](bool mayBeWhole) {
        return Platform::ThreadPool::Run(
            [=] { return Open(target, partial, folder, expectedLength, mayBeWhole); });
    };
    auto opening = open(true);
    std::unique_ptr<PartialFile> file = co_await std::move(opening);
    if (!file) {
        bool isWhole = true;
        if (verifyCode) {
            auto hashing = HashFile(target, stop);
            const Crc32 hasher = co_await std::move(hashing);
            isWhole = static_cast<std::int32_t>(hasher.HashFinal()) == *verifyCode;
        }
        if (isWhole) {
            Succeed();
            co_return;
        }
        auto reopening = open(false);
        file = co_await std::move(reopening);
    }
    m_Opening = std::move(file);
    m_StartLength = m_Opening->Length();
    if (verifyCode) {
        Crc32 soFar;
        if (m_StartLength > 0) {
            auto hashing = HashFile(partial, stop);
            soFar = co_await std::move(hashing);
        }
        m_Opening->KeepCrc32(soFar);
    }
    m_File.emplace(std::move(m_Opening), m_Task->FlushSize(),
                   [this](const std::string& error) { OnWriteFailure(error); });

    if (before) {
        co_await *before;
        before.reset();
    }
    m_Shared.DownloadAgentStart(*this);
    if (stop.stop_requested()) {
        co_return;
    }
    // The server has no byte past it to send, so the CRC-32 of what is there decides at once.
    if (expectedLength && m_StartLength == *expectedLength) {
        m_CompletedLength = 0;
        FinishFile();
        co_return;
    }
    m_WaitTime = 0;
    m_Helper.Download(m_Task->DownloadUri(), m_StartLength, expectedLength);
} catch (const std::exception& error) {
    if (!stop.stop_requested()) {
        Fail(error.what());
    }
}

Platform::Task<Crc32> DownloadAgent::HashFile(const std::string& path,
                                              const std::stop_token& stop) {
    const auto file = std::make_shared<Platform::FileStream>(path, Platform::FileMode::Read);
    if (file->Length() > m_Shared.hashAllowance) {
        return Platform::ThreadPool::Run([file, stop] { return Hash(*file, stop); });
    }
    m_Shared.hashAllowance -= file->Length();
    const Platform::CompletionSource<Crc32> hashed;
    hashed.SetResult(Hash(*file, stop));
    return hashed.GetTask();
}

void DownloadAgent::Update(float /*elapseSeconds*/, float realElapseSeconds) {
    if (!m_WaitTime) {
        return;
    }
    *m_WaitTime += realElapseSeconds;
    if (*m_WaitTime >= m_Task->Timeout()) {
        Fail("Timeout");
    }
}

template <class Step>
bool DownloadAgent::Attempt(Step step) {
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        Fail(error.what());
        return false;
    }
}

void DownloadAgent::OnRestart() {
    m_StartLength = 0;
    Attempt([&] { m_File->Empty(); });
}

void DownloadAgent::OnUpdateBytes(const DownloadAgentHelperUpdateBytesEventArgs& e) {
    Attempt([&] { m_File->Append(e.GetBytes().subspan(e.Offset, e.Length)); });
}

void DownloadAgent::OnUpdateLength(const DownloadAgentHelperUpdateLengthEventArgs& e) {
    m_WaitTime = 0;
    m_DownloadedLength += e.DeltaLength;
    m_Shared.DownloadAgentUpdate(*this, e.DeltaLength);
}

void DownloadAgent::OnComplete(const DownloadAgentHelperCompleteEventArgs& e) {
    // No time-out while the writer finishes: everything has arrived.
    m_WaitTime.reset();
    m_CompletedLength = e.Length;
    FinishFile();
}

// The worker names a file that is whole, so that the main thread only hears of it.
void DownloadAgent::FinishFile() {
    m_File->Finish([this](const PartialFileWriter::Written& written) { OnWritten(written); },
                   PartialFileWriter::Whole{.path = m_Task->DownloadPath(),
                                            .length = m_StartLength + m_CompletedLength,
                                            .crc32 = m_Task->VerifyCode()});
}

void DownloadAgent::OnWritten(const PartialFileWriter::Written& written) {
    if (written.isMoved) {
        Succeed();
        return;
    }
    const std::string& target = m_Task->DownloadPath();
    const std::optional<std::int32_t> verifyCode = m_Task->VerifyCode();
    if (written.length != m_StartLength + m_CompletedLength) {
        Fail("Internal download error.");
    } else if (verifyCode && written.crc32 != verifyCode) {
        Fail(Utility::Text::Format("Failed to verify downloaded file:{0}, [{1}] [{2}]", target,
                                   *verifyCode, written.crc32.value_or(0)),
             true);
    } else if (Attempt([&] { m_File->MoveTo(target); })) {
        Succeed();
    }
}

void DownloadAgent::OnError(const DownloadAgentHelperErrorEventArgs& e) {
    Fail(e.ErrorMessage, e.DeleteDownloading);
}

void DownloadAgent::OnWriteFailure(const std::string& errorMessage) {
    Fail(errorMessage);
}

void DownloadAgent::Succeed() {
    End(DownloadTaskStatus::Done);
    m_Shared.DownloadAgentSuccess(*this);
}

void DownloadAgent::Fail(const std::string& errorMessage, bool deleteDownloading) {
    End(DownloadTaskStatus::Error);
    if (std::error_code ignored; deleteDownloading) {
        fs::remove(PartialPathOf(m_Task->DownloadPath()), ignored);
    }
    m_Shared.DownloadAgentFailure(*this, errorMessage);
}

// Before the handlers are told, so that they find the files closed and may ask for the path again.
void DownloadAgent::End(DownloadTaskStatus status) {
    LetGo();
    m_Task->SetStatus(status);
    m_Task->SetDone(true);
}

void DownloadAgent::LetGo() {
    m_Helper.Reset();
    // Waits for the writer, which writes nothing afterwards.
    m_File.reset();
    m_Opening.reset();
    m_WaitTime.reset();
    m_Shared.busyPaths.erase(std::exchange(m_BusyPath, {}));
}

void DownloadAgent::Reset() {
    m_Stop.request_stop();
    LetGo();
    m_Task = nullptr;
    m_StartLength = 0;
    m_DownloadedLength = 0;
    m_CompletedLength = 0;
}

}  // namespace QL::Download
