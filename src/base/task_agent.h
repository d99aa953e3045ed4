#pragma once

#include <concepts>
#include <cstdint>

#include "base/task_base.h"

namespace QL {

enum class StartTaskStatus : std::uint8_t {
    /// The agent finished the task at once.
    Done,
    /// The agent works on the task from now on.
    CanResume,
    /// The task cannot start yet, and is offered again in the next update.
    HasToWait,
    /// The task failed to start, and is dropped.
    UnknownError,
};

/// Works on one task at a time for a TaskPool. It borrows the task from Start until Reset.
template <std::derived_from<TaskBase> T>
class ITaskAgent {
public:
    virtual ~ITaskAgent() = default;

    /// Null while the agent is free.
    [[nodiscard]] virtual T* Task() const = 0;

    /// Once, when the agent joins a pool.
    virtual void Initialize() = 0;

    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;

    /// Once, when the pool shuts down.
    virtual void Shutdown() = 0;

    virtual StartTaskStatus Start(T& task) = 0;

    /// Drops the task, abandoning whatever work is left. Never called inside Start or Update.
    virtual void Reset() = 0;
};

}  // namespace QL
