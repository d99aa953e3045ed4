#include "platform/async/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/async/main_thread.h"

namespace QL::Platform::ThreadPool {
namespace {

class Workers {
public:
    void Submit(std::unique_ptr<Job> job) {
        std::unique_lock lock(m_Mutex);
        if (m_Jobs.size() >= m_IdleCount && m_Threads.size() < m_MaxThreadCount) {
            m_Threads.emplace_back([this] { Serve(); });
        }
        m_Jobs.push_back(std::move(job));
        WakeOne(lock);
    }

    void Join() {
        SetJoining(true);
        m_Threads.clear();
        SetJoining(false);
    }

private:
    void SetJoining(bool joining) {
        const std::scoped_lock lock(m_Mutex);
        m_Joining = joining;
        m_Wake.notify_all();
    }

    /// Wakes an idle worker, unless one is being woken already: that one wakes the next if there is
    /// more to do. A wake-up costs the caller a system call, and a frame that hands out many jobs
    /// would otherwise pay one for each.
    void WakeOne(std::unique_lock<std::mutex>& lock) {
        if (m_IdleCount == 0 || m_IsWaking || m_Jobs.empty()) {
            return;
        }
        m_IsWaking = true;
        lock.unlock();
        m_Wake.notify_one();
    }

    /// Null when the worker is to end.
    std::shared_ptr<Job> Take() {
        std::unique_lock lock(m_Mutex);
        ++m_IdleCount;
        while (m_Jobs.empty() && !m_Joining) {
            m_Wake.wait(lock);
            // Whether woken on purpose or not, this worker is awake: a later job wakes another.
            m_IsWaking = false;
        }
        --m_IdleCount;
        if (m_Jobs.empty()) {
            return nullptr;
        }
        std::shared_ptr<Job> job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        WakeOne(lock);
        return job;
    }

    void Serve() {
        while (std::shared_ptr<Job> job = Take()) {
            job->Work();
            MainThread::Post([done = std::move(job)] { done->Complete(); });
        }
    }

    // Jobs wait on the disk more than they compute, so even a small phone gets several workers.
    const std::size_t m_MaxThreadCount = std::clamp(std::thread::hardware_concurrency(), 4U, 8U);
    std::vector<std::jthread> m_Threads;

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::unique_ptr<Job>> m_Jobs;
    std::size_t m_IdleCount = 0;
    /// A worker has been told to wake and has not yet.
    bool m_IsWaking = false;
    bool m_Joining = false;
};

Workers& TheWorkers() {
    static auto& s_Workers = *new Workers;
    return s_Workers;
}

}  // namespace

void Submit(std::unique_ptr<Job> job) {
    TheWorkers().Submit(std::move(job));
}

void Join() {
    TheWorkers().Join();
}

}  // namespace QL::Platform::ThreadPool
