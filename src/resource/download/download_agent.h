#pragma once

#include <optional>
#include <set>
#include <stop_token>

#include "base/callbacks.h"
#include "base/task_agent.h"
#include "platform/async/task.h"
#include "resource/download/download_task.h"
#include "resource/download/partial_file_writer.h"
#include "resource/download/web_request_download.h"

namespace QL::Download {

/// Carries one download at a time from the partial file to the verified target. Main thread only;
/// a worker writes and hashes what arrives.
class DownloadAgent final : public ITaskAgent<DownloadTask> {
public:
    /// What the agents of one module have in common. The callbacks do not throw, and may remove the
    /// task that they are told about.
    struct Shared {
        FrameworkAction<const DownloadAgent&> DownloadAgentStart;
        FrameworkAction<const DownloadAgent&, int> DownloadAgentUpdate;
        FrameworkAction<const DownloadAgent&> DownloadAgentSuccess;
        FrameworkAction<const DownloadAgent&, const std::string&> DownloadAgentFailure;

        /// The targets being worked on. A second task for one of them waits.
        std::set<std::string> busyPaths;
        /// How much of existing files this frame may still hash. A file beyond it goes to a worker.
        std::int64_t hashAllowance = 0;
        /// Ends once the download that began last has said that it started. Their partial files
        /// are made on workers, which may finish in any order, and each waits for the one before
        /// it, so that the starts are told in the order in which the downloads began.
        std::optional<Platform::Task<>> lastStartTold;
    };

    explicit DownloadAgent(Shared& shared) : m_Shared(shared) {}
    ~DownloadAgent() override { m_Stop.request_stop(); }

    /// The bytes in the partial file, or in the target that it has become.
    [[nodiscard]] std::int64_t CurrentLength() const { return m_StartLength + m_DownloadedLength; }

    [[nodiscard]] DownloadTask* Task() const override { return m_Task; }
    void Initialize() override;
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override {}
    StartTaskStatus Start(DownloadTask& task) override;
    void Reset() override;

private:
    Platform::Task<> Begin(std::stop_token stop);
    Platform::Task<Utility::Verifier::Crc32> HashFile(const std::string& path,
                                                      const std::stop_token& stop);

    void OnRestart();
    void OnUpdateBytes(const DownloadAgentHelperUpdateBytesEventArgs& e);
    void OnUpdateLength(const DownloadAgentHelperUpdateLengthEventArgs& e);
    void OnComplete(const DownloadAgentHelperCompleteEventArgs& e);
    void OnError(const DownloadAgentHelperErrorEventArgs& e);
    void FinishFile();
    void OnWritten(const PartialFileWriter::Written& written);
    void OnWriteFailure(const std::string& errorMessage);

    /// False when `step` threw, which fails the task.
    template <class Step>
    bool Attempt(Step step);

    void Succeed();
    void Fail(const std::string& errorMessage, bool deleteDownloading = false);
    void End(DownloadTaskStatus status);
    void LetGo();

    Shared& m_Shared;
    WebRequestDownload m_Helper;
    DownloadTask* m_Task = nullptr;
    std::stop_source m_Stop{std::nostopstate};
    /// This agent's entry among the busy paths.
    std::string m_BusyPath;
    /// The partial file while what it holds is hashed, before the writer takes it over.
    std::unique_ptr<PartialFile> m_Opening;
    std::optional<PartialFileWriter> m_File;
    /// What the request that ended brought, while the writer finishes.
    std::int64_t m_CompletedLength = 0;
    std::int64_t m_StartLength = 0;
    std::int64_t m_DownloadedLength = 0;
    /// Since data last arrived; nothing while no request is out.
    std::optional<float> m_WaitTime;
};

}  // namespace QL::Download
