#include "resource/download/download_manager.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "base/task_pool.h"
#include "core/framework_entry.h"
#include "core/framework_module.h"
#include "platform/async/main_thread.h"
#include "platform/runtime/scope_exit.h"
#include "platform/runtime/type_registry.h"
#include "platform/scene/frame_loop.h"
#include "resource/download/download_agent.h"
#include "resource/download/download_counter.h"

namespace QL::Download {

class DownloadManager final : public FrameworkModule, public IDownloadManager {
public:
    DownloadManager() {
        m_Shared.DownloadAgentStart = [this](const DownloadAgent& agent) {
            Raise(m_DownloadStart, agent, agent.CurrentLength());
        };
        m_Shared.DownloadAgentUpdate = [this](const DownloadAgent& agent, int deltaLength) {
            m_DownloadCounter.RecordDeltaLength(deltaLength);
            Raise(m_DownloadUpdate, agent, agent.CurrentLength());
        };
        m_Shared.DownloadAgentSuccess = [this](const DownloadAgent& agent) {
            Charge([&] { Raise(m_DownloadSuccess, agent, agent.CurrentLength()); });
            HandOverSoon();
        };
        m_Shared.DownloadAgentFailure = [this](const DownloadAgent& agent,
                                               const std::string& error) {
            Charge([&] { Raise(m_DownloadFailure, agent, error); });
            HandOverSoon();
        };
    }

    [[nodiscard]] int Priority() const override { return 5; }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        m_Shared.hashAllowance = HashAllowancePerFrame;
        m_TaskPool.Update(elapseSeconds, realElapseSeconds);
        m_DownloadCounter.Update(elapseSeconds, realElapseSeconds);
        // The frame's own work is not the hand-overs'.
        m_HandOverTimeLeft = Platform::Time::SpareShare(realElapseSeconds);
    }

    void Shutdown() override {
        m_TaskPool.Shutdown();
        m_DownloadCounter.Reset();
    }

    void OnCreate(const CreateParameters& createParameters) override {
        m_Timeout = createParameters.Timeout;
        while (TotalAgentCount() < createParameters.MaxAgentCount) {
            m_TaskPool.AddAgent(std::make_unique<DownloadAgent>(m_Shared));
        }
    }

    [[nodiscard]] bool Paused() const override { return m_TaskPool.Paused(); }
    void SetPaused(bool paused) override { m_TaskPool.SetPaused(paused); }

    [[nodiscard]] int TotalAgentCount() const override { return m_TaskPool.TotalAgentCount(); }
    [[nodiscard]] int FreeAgentCount() const override { return m_TaskPool.FreeAgentCount(); }
    [[nodiscard]] int WorkingAgentCount() const override { return m_TaskPool.WorkingAgentCount(); }
    [[nodiscard]] int WaitingTaskCount() const override { return m_TaskPool.WaitingTaskCount(); }

    [[nodiscard]] int FlushSize() const override { return m_FlushSize; }
    void SetFlushSize(int flushSize) override { m_FlushSize = flushSize; }
    [[nodiscard]] float Timeout() const override { return m_Timeout; }
    void SetTimeout(float timeout) override { m_Timeout = timeout; }
    [[nodiscard]] float CurrentSpeed() const override { return m_DownloadCounter.CurrentSpeed(); }

    Handlers<DownloadStartEventArgs>& DownloadStart() override { return m_DownloadStart; }
    Handlers<DownloadUpdateEventArgs>& DownloadUpdate() override { return m_DownloadUpdate; }
    Handlers<DownloadSuccessEventArgs>& DownloadSuccess() override { return m_DownloadSuccess; }
    Handlers<DownloadFailureEventArgs>& DownloadFailure() override { return m_DownloadFailure; }

    [[nodiscard]] TaskInfo GetDownloadInfo(int serialId) const override {
        return m_TaskPool.GetTaskInfo(serialId);
    }

    [[nodiscard]] std::vector<TaskInfo> GetDownloadInfos(const TaskTag& tag) const override {
        return m_TaskPool.GetTaskInfos(tag);
    }

    [[nodiscard]] std::vector<TaskInfo> GetAllDownloadInfos() const override {
        return m_TaskPool.GetAllTaskInfos();
    }

    int AddDownload(std::string_view downloadPath, std::string_view downloadUri,
                    DownloadOptions options) override {
        return Add(downloadPath, downloadUri, std::nullopt, std::move(options));
    }

    int AddVerifyDownload(std::string_view downloadPath, std::string_view downloadUri,
                          std::int32_t verifyCode, DownloadOptions options) override {
        return Add(downloadPath, downloadUri, verifyCode, std::move(options));
    }

    bool RemoveDownload(int serialId) override { return m_TaskPool.RemoveTask(serialId); }
    int RemoveDownloads(const TaskTag& tag) override { return m_TaskPool.RemoveTasks(tag); }
    int RemoveAllDownloads() override { return m_TaskPool.RemoveAllTasks(); }

private:
    static constexpr int OneMegaBytes = 1 << 20;

    // A download mostly ends between frames, in what the main thread runs for the HTTP service
    // and the writer while it waits for the next one. Its agent then takes the next task at once,
    // as the next frame would: each agent would otherwise finish one file a frame at most, which
    // bounds small files to the agents times the frame rate, whatever the network. The agent is
    // inside its own call now, so the pool goes on once that returns. Nothing starts while the
    // pool is paused, and no time passes for the running agents.
    //
    // What the main thread spends between two frames on handing over, telling the handlers of an
    // end and starting the next download, is held to a share of the frame: on a fast network the
    // files would otherwise fill it. Once that is spent, the agents that are free wait for the
    // next frame.
    void HandOverSoon() {
        if (m_HandOverTimeLeft <= Clock::duration::zero() ||
            std::exchange(m_IsHandOverPosted, true)) {
            return;
        }
        Platform::MainThread::Post([self = std::weak_ptr(m_Self)] {
            if (const auto manager = self.lock()) {
                (*manager)->HandOver();
            }
        });
    }

    void HandOver() {
        m_IsHandOverPosted = false;
        if (m_HandOverTimeLeft > Clock::duration::zero()) {
            Charge([&] { m_TaskPool.Update(0, 0); });
        }
    }

    /// Runs `work`, and takes its time off the hand-overs' until the next frame.
    template <class Work>
    void Charge(Work work) {
        const Clock::time_point start = Clock::now();
        const Platform::ScopeExit charge([&] { m_HandOverTimeLeft -= Clock::now() - start; });
        work();
    }

    using Clock = std::chrono::steady_clock;

    /// A few milliseconds' worth, also on a slow phone.
    static constexpr int HashAllowancePerFrame = 2 * OneMegaBytes;

    int Add(std::string_view path, std::string_view uri, std::optional<std::int32_t> verifyCode,
            DownloadOptions options) {
        if (path.empty()) {
            throw FrameworkException("Download path is invalid.");
        }
        if (uri.empty()) {
            throw FrameworkException("Download uri is invalid.");
        }
        if (TotalAgentCount() == 0) {
            throw FrameworkException("You must add download agent first.");
        }
        const std::optional<std::int64_t> expectedLength = options.expectedLength;
        if (expectedLength && *expectedLength < 0) {
            throw FrameworkException("Download length is invalid.");
        }
        auto task = DownloadTask::Create({std::string(path), std::string(uri), m_FlushSize,
                                          m_Timeout, verifyCode, expectedLength},
                                         std::move(options));
        const int serialId = task->SerialId();
        m_TaskPool.AddTask(std::move(task));
        return serialId;
    }

    template <class Record, class Detail>
    void Raise(const Handlers<Record>& handlers, const DownloadAgent& agent, const Detail& detail) {
        if (handlers) {
            // A handler may shut the framework down, which would destroy the agent that is telling
            // it, and this module, in the middle of their work.
            const FrameworkEntry::ShutdownDeferral deferral;
            handlers.CallGuarded(static_cast<IDownloadManager*>(this),
                                 *Record::Create(*agent.Task(), detail));
        }
    }

    /// What a posted hand-over finds of the manager: it expires with the manager.
    const std::shared_ptr<DownloadManager*> m_Self = std::make_shared<DownloadManager*>(this);
    bool m_IsHandOverPosted = false;
    /// Until the next frame.
    Clock::duration m_HandOverTimeLeft = Clock::duration::zero();
    DownloadAgent::Shared m_Shared;
    TaskPool<DownloadTask> m_TaskPool;
    DownloadCounter m_DownloadCounter{1, 10};
    int m_FlushSize = OneMegaBytes;
    float m_Timeout = 30;
    Handlers<DownloadStartEventArgs> m_DownloadStart;
    Handlers<DownloadUpdateEventArgs> m_DownloadUpdate;
    Handlers<DownloadSuccessEventArgs> m_DownloadSuccess;
    Handlers<DownloadFailureEventArgs> m_DownloadFailure;
};

QL_REGISTER_TYPE(DownloadManager);

}  // namespace QL::Download
