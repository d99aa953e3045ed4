#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "base/collections/linked_list.h"
#include "base/task_agent.h"
#include "platform/runtime/scope_exit.h"

namespace QL {

/// Starts tasks on a fixed set of agents, highest priority first and in arrival order among equals.
/// It owns both, and releases a task once it is done or removed. Main thread only.
///
/// An agent may add and remove tasks from inside its Start or Update. If it removes its own, the
/// task leaves the pool at once, but the record stays good and Reset waits until the call returns.
template <std::derived_from<TaskBase> T>
class TaskPool {
public:
    using Agent = ITaskAgent<T>;

    [[nodiscard]] bool Paused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }

    [[nodiscard]] int TotalAgentCount() const { return FreeAgentCount() + WorkingAgentCount(); }
    [[nodiscard]] int FreeAgentCount() const { return static_cast<int>(m_FreeAgents.size()); }
    [[nodiscard]] int WorkingAgentCount() const { return m_WorkingAgents.Count(); }
    [[nodiscard]] int WaitingTaskCount() const { return m_WaitingTasks.Count(); }

    void AddAgent(std::unique_ptr<Agent> agent) {
        if (!agent) {
            throw FrameworkException("Task agent is invalid.");
        }
        agent->Initialize();
        m_IsShutDown = false;
        m_FreeAgents.push_back(m_Agents.emplace_back(std::move(agent)).get());
    }

    void AddTask(Pooled<T> task) {
        if (!task) {
            throw std::invalid_argument("There is no task to add.");
        }
        WaitingNode* ahead = m_WaitingTasks.Last();
        while (ahead && ahead->Value()->Priority() < task->Priority()) {
            ahead = ahead->Previous();
        }
        if (ahead) {
            m_WaitingTasks.AddAfter(ahead, std::move(task));
        } else {
            m_WaitingTasks.AddFirst(std::move(task));
        }
    }

    /// Collects the tasks that are done, advances the other running ones, and starts waiting ones.
    /// What an agent throws passes through; a task whose Start throws is dropped.
    void Update(float elapseSeconds, float realElapseSeconds) {
        if (m_Paused || m_IsUpdating) {
            return;
        }
        m_IsUpdating = true;
        const Platform::ScopeExit leave([this] { m_IsUpdating = false; });
        ProcessRunningTasks(elapseSeconds, realElapseSeconds);
        ProcessWaitingTasks();
    }

    /// Invalid when there is no such task.
    [[nodiscard]] TaskInfo GetTaskInfo(int serialId) const {
        const auto infos = InfosIf([&](const T& task) { return task.SerialId() == serialId; });
        return infos.empty() ? TaskInfo() : infos.front();
    }

    /// Running tasks first, then waiting ones, each in their order.
    [[nodiscard]] std::vector<TaskInfo> GetTaskInfos(const TaskTag& tag) const {
        return InfosIf([&](const T& task) { return task.Tag() == tag; });
    }

    [[nodiscard]] std::vector<TaskInfo> GetAllTaskInfos() const {
        return InfosIf([](const T&) { return true; });
    }

    bool RemoveTask(int serialId) {
        return RemoveIf([&](const T& task) { return task.SerialId() == serialId; }, 1) > 0;
    }

    /// Both answer how many tasks were removed.
    int RemoveTasks(const TaskTag& tag) {
        return RemoveIf([&](const T& task) { return task.Tag() == tag; });
    }

    int RemoveAllTasks() {
        return RemoveIf([](const T&) { return true; });
    }

    /// Removes every task and shuts the agents down. They are destroyed with the pool.
    void Shutdown() {
        RemoveAllTasks();
        m_IsShutDown = true;
        while (!m_FreeAgents.empty()) {
            PopFreeAgent().Shutdown();
        }
    }

private:
    struct Work {
        Agent* agent = nullptr;
        /// Null while the agent is being offered a task, and after it removed its own.
        Pooled<T> task;
    };

    using WorkNode = LinkedListNode<Work>;
    using WaitingNode = LinkedListNode<Pooled<T>>;

    void ProcessRunningTasks(float elapseSeconds, float realElapseSeconds) {
        for (WorkNode* node = m_WorkingAgents.First(); node; node = m_NextWork) {
            m_NextWork = node->Next();
            if (node->Value().task->Done()) {
                Free(TakeWork(node));
            } else {
                CallAgent(node,
                          [&](Agent& agent) { agent.Update(elapseSeconds, realElapseSeconds); });
            }
        }
    }

    void ProcessWaitingTasks() {
        for (WaitingNode* node = m_WaitingTasks.First(); node && !m_FreeAgents.empty();
             node = m_NextWaiting) {
            m_NextWaiting = node->Next();
            WorkNode* work = m_WorkingAgents.AddLast(Work{.agent = &PopFreeAgent()});
            CallAgent(work, [&](Agent& agent) {
                auto status = StartTaskStatus::UnknownError;
                const Platform::ScopeExit settle([&] { SettleOffer(work->Value(), status); });
                m_Offered = node;
                status = agent.Start(*node->Value());
            });
        }
    }

    void SettleOffer(Work& work, StartTaskStatus status) {
        WaitingNode* node = std::exchange(m_Offered, nullptr);
        if (node && status != StartTaskStatus::HasToWait) {
            (status == StartTaskStatus::CanResume ? work.task : m_Dropped) = TakeWaiting(node);
        }
    }

    /// Afterwards frees the agent if it is left without a task, also when the call throws.
    template <class Call>
    void CallAgent(WorkNode* node, Call call) {
        m_Busy = node;
        try {
            call(*node->Value().agent);
        } catch (...) {
            EndCall();
            throw;
        }
        EndCall();
    }

    void EndCall() {
        WorkNode* node = std::exchange(m_Busy, nullptr);
        if (!node->Value().task) {
            Free({TakeWork(node).agent, std::move(m_Dropped)});
        }
    }

    /// The task is released only after the agent has let go of it.
    void Free(Work work) {
        {
            const Platform::ScopeExit push([&] { m_FreeAgents.push_back(work.agent); });
            work.agent->Reset();
        }
        if (m_IsShutDown) {
            // The shutdown came from inside a call of this agent's, and passed it by.
            PopFreeAgent().Shutdown();
        }
    }

    Agent& PopFreeAgent() {
        Agent* agent = m_FreeAgents.back();
        m_FreeAgents.pop_back();
        return *agent;
    }

    Work TakeWork(WorkNode* node) {
        m_NextWork = node == m_NextWork ? node->Next() : m_NextWork;
        return m_WorkingAgents.Take(node);
    }

    Pooled<T> TakeWaiting(WaitingNode* node) {
        m_NextWaiting = node == m_NextWaiting ? node->Next() : m_NextWaiting;
        return m_WaitingTasks.Take(node);
    }

    /// Takes everything out first: resetting an agent or releasing a task may call back in here.
    template <class Predicate>
    int RemoveIf(Predicate matches, int limit = std::numeric_limits<int>::max()) {
        std::vector<Work> removed;
        int count = 0;
        for (WaitingNode* next = m_WaitingTasks.First(); next && count < limit;) {
            WaitingNode* node = std::exchange(next, next->Next());
            if (!matches(*node->Value())) {
                continue;
            }
            ++count;
            if (node == m_Offered) {
                m_Dropped = TakeWaiting(std::exchange(m_Offered, nullptr));
            } else {
                removed.push_back({.task = TakeWaiting(node)});
            }
        }
        for (WorkNode* next = m_WorkingAgents.First(); next && count < limit;) {
            WorkNode* node = std::exchange(next, next->Next());
            if (!node->Value().task || !matches(*node->Value().task)) {
                continue;
            }
            ++count;
            if (node == m_Busy) {
                m_Dropped = std::move(node->Value().task);
            } else {
                removed.push_back(TakeWork(node));
            }
        }
        FreeAll(removed);
        return count;
    }

    /// Goes on after a failure, so that no agent is lost, and throws the first at the end.
    void FreeAll(std::vector<Work>& removed) {
        std::exception_ptr failure;
        for (Work& work : removed) {
            try {
                if (work.agent) {
                    Free(std::move(work));
                } else {
                    work.task.reset();
                }
            } catch (...) {
                failure = failure ? failure : std::current_exception();
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    template <class Predicate>
    [[nodiscard]] std::vector<TaskInfo> InfosIf(Predicate matches) const {
        std::vector<TaskInfo> infos;
        const auto add = [&](const T* task, bool isRunning) {
            if (task && matches(*task)) {
                const TaskStatus running = task->Done() ? TaskStatus::Done : TaskStatus::Doing;
                infos.emplace_back(task->SerialId(), task->Tag(), task->Priority(),
                                   task->UserData(), isRunning ? running : TaskStatus::Todo,
                                   task->Description());
            }
        };
        const T* offered = m_Offered ? m_Offered->Value().get() : nullptr;
        for (const Work& work : m_WorkingAgents) {
            add(work.task.get(), true);
        }
        add(offered, true);
        for (const Pooled<T>& task : m_WaitingTasks) {
            add(task.get() != offered ? task.get() : nullptr, false);
        }
        return infos;
    }

    FrameworkLinkedList<Pooled<T>> m_WaitingTasks;
    FrameworkLinkedList<Work> m_WorkingAgents;
    std::vector<Agent*> m_FreeAgents;
    /// Declared after the tasks that they borrow, and so destroyed before them.
    std::vector<std::unique_ptr<Agent>> m_Agents;
    bool m_Paused = false;
    bool m_IsShutDown = false;

    // Where a running Update stands. Removals keep these pointing at nodes of the lists.
    bool m_IsUpdating = false;
    WorkNode* m_NextWork = nullptr;
    WaitingNode* m_NextWaiting = nullptr;
    WorkNode* m_Busy = nullptr;
    WaitingNode* m_Offered = nullptr;
    Pooled<T> m_Dropped;
};

}  // namespace QL
