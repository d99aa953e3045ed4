#pragma once

#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/async/task_state.h"

namespace QL::Platform {

template <class T = void>
class Task;

namespace Detail {

template <class T>
class TaskAwaiter {
public:
    TaskAwaiter(std::shared_ptr<TaskState<T>> state, Routine& routine)
        : m_State(std::move(state)), m_Routine(routine) {}

    [[nodiscard]] bool await_ready() const noexcept {
        return m_State->GetStatus() != TaskStateBase::Status::Pending && !m_Routine.IsStopped();
    }

    void await_suspend(std::coroutine_handle<>) { m_Routine.WaitFor(*m_State); }

    T await_resume() {
        m_State->Observe();
        if constexpr (!std::is_void_v<T>) {
            if (!m_State->value) {
                throw std::logic_error("The task's result can not be copied, and has been taken.");
            }
            if constexpr (std::is_copy_constructible_v<T>) {
                if (m_State.use_count() > 1) {
                    return *m_State->value;
                }
            }
            return *std::exchange(m_State->value, std::nullopt);
        }
    }

private:
    std::shared_ptr<TaskState<T>> m_State;
    Routine& m_Routine;
};

template <class T>
class ReturningRoutine : public Routine {
public:
    void return_value(T value) { static_cast<TaskState<T>&>(*m_State).value = std::move(value); }

protected:
    using Routine::Routine;
};

template <>
class ReturningRoutine<void> : public Routine {
public:
    void return_void() {}

protected:
    using Routine::Routine;
};

}  // namespace Detail

/// Work that ends later with a result, an error or a cancellation. Copies share the outcome, and
/// any number of coroutines may await it; a result that cannot be copied goes to the first. Main
/// thread only, and so are the stops that end it.
///
/// A coroutine that returns a Task starts at once and runs to its end whether or not the Task is
/// kept. Two things end it early: the destruction of the Tracked object that it is a member of,
/// and a stop on a std::stop_token among its arguments. It then never resumes; its locals are
/// destroyed where it waits, and its Task ends cancelled.
template <class T>
class [[nodiscard]] Task {
public:
    class promise_type : public Detail::ReturningRoutine<T> {
    public:
        template <class... Arguments>
        explicit promise_type(const Arguments&... arguments)
            : Detail::ReturningRoutine<T>(arguments...) {}

        Task get_return_object() {
            auto state = std::make_shared<Detail::TaskState<T>>();
            this->m_State = state;
            this->m_Coroutine = std::coroutine_handle<promise_type>::from_promise(*this);
            return Task(std::move(state));
        }

        template <class U>
        Detail::TaskAwaiter<U> await_transform(const Task<U>& task) {
            return {task.m_State, *this};
        }

        template <class U>
        Detail::TaskAwaiter<U> await_transform(Task<U>&& task) {
            return {std::move(task.m_State), *this};
        }
    };

    explicit Task(std::shared_ptr<Detail::TaskState<T>> state) : m_State(std::move(state)) {}

    [[nodiscard]] bool IsDone() const { return m_State->GetStatus() != Status::Pending; }
    [[nodiscard]] bool IsCanceled() const { return m_State->GetStatus() == Status::Canceled; }

    /// What awaiting the task would give or throw; std::logic_error while it has not ended.
    T Result() const {
        m_State->Observe();
        if constexpr (!std::is_void_v<T>) {
            return *m_State->value;
        }
    }

    /// Says that nobody will await the task. Its error goes to the handler for unobserved errors.
    void Forget() && { m_State.reset(); }

private:
    template <class U>
    friend class Task;

    using Status = Detail::TaskStateBase::Status;

    std::shared_ptr<Detail::TaskState<T>> m_State;
};

}  // namespace QL::Platform
