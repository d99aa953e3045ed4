#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <variant>
#include <vector>

#include "platform/runtime/tracked.h"

namespace QL::Platform {

/// What awaiting a cancelled task throws. A coroutine that lets it pass ends cancelled too.
class OperationCanceled : public std::runtime_error {
public:
    OperationCanceled() : std::runtime_error("The operation was canceled.") {}
};

/// Replaces what becomes of the error of a task whose result nobody asked for. Without a handler
/// it goes to the log console. A cancellation is no error.
void SetUnobservedErrorHandler(std::function<void(std::exception_ptr)> handler);

namespace Detail {

class Routine;

/// The outcome that a task's producer and its readers share.
class TaskStateBase {
public:
    enum class Status { Pending, Succeeded, Failed, Canceled };

    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase();

    [[nodiscard]] Status GetStatus() const { return m_Status; }

    /// Ends a pending task, with success when there is no error, and resumes those who await it.
    static void Finish(std::shared_ptr<TaskStateBase> state, std::exception_ptr error);
    static void Cancel(std::shared_ptr<TaskStateBase> state);

    /// Throws unless the task has succeeded.
    void Observe();

private:
    friend class Routine;

    static void ResumeWaiters(std::shared_ptr<TaskStateBase> state);

    Status m_Status = Status::Pending;
    bool m_Observed = false;
    std::exception_ptr m_Error;
    std::vector<Routine*> m_Waiters;
};

template <class T>
struct TaskState : TaskStateBase {
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
};

/// The part of a coroutine's promise that does not depend on its result.
class Routine {
public:
    struct StartAwaiter {
        [[nodiscard]] bool await_ready() const noexcept { return !routine->IsStopped(); }
        void await_suspend(std::coroutine_handle<>) const noexcept { routine->Abandon(); }
        void await_resume() const noexcept {}
        Routine* routine;
    };

    struct EndAwaiter : std::suspend_always {
        void await_suspend(std::coroutine_handle<>) const noexcept { routine->End(); }
        Routine* routine;
    };

    StartAwaiter initial_suspend() noexcept { return {this}; }
    EndAwaiter final_suspend() noexcept { return {{}, this}; }
    void unhandled_exception() noexcept { m_Error = std::current_exception(); }

    [[nodiscard]] bool IsStopped() const;

    /// Called once the coroutine is suspended. May destroy it.
    void WaitFor(TaskStateBase& awaited);

protected:
    /// Ties the coroutine to its owner, the first argument, and to a stop token among the others.
    template <class... Arguments>
    explicit Routine(const Arguments&... arguments) {
        static_assert((0 + ... + std::same_as<Arguments, std::stop_token>) <= 1,
                      "A coroutine can follow only one stop token.");
        [[maybe_unused]] bool isFirst = true;
        ((Watch(arguments, isFirst), isFirst = false), ...);
    }

    std::shared_ptr<TaskStateBase> m_State;
    std::coroutine_handle<> m_Coroutine;

private:
    friend class TaskStateBase;

    struct OnStop {
        void operator()() const noexcept;
        Routine* routine;
    };

    struct StopWatch {
        StopWatch(std::stop_token watched, Routine* routine)
            : token(std::move(watched)), callback(token, OnStop{routine}) {}

        std::stop_token token;
        std::stop_callback<OnStop> callback;
    };

    template <class Argument>
    void Watch([[maybe_unused]] const Argument& argument, [[maybe_unused]] bool isFirst) {
        if constexpr (std::same_as<Argument, std::stop_token>) {
            m_TokenWatch.emplace(argument, this);
        } else if constexpr (std::convertible_to<const Argument*, const Tracked*>) {
            if (isFirst) {
                m_OwnerWatch.emplace(static_cast<const Tracked&>(argument).DestroyToken(), this);
            }
        }
    }

    void Resume();
    void End();
    void Abandon();

    TaskStateBase* m_Awaited = nullptr;
    std::exception_ptr m_Error;
    std::optional<StopWatch> m_OwnerWatch;
    std::optional<StopWatch> m_TokenWatch;
};

}  // namespace Detail
}  // namespace QL::Platform
