/*
 * Settles the outcome of tasks and drives the coroutines that await them. A coroutine that awaits
 * a pending state enters that state's waiter list and remembers the state in m_Awaited. Finish and
 * Cancel set the status before they resume the waiters, and a waiter that ends there resumes its
 * own waiters within the same call. A stop takes a waiting coroutine off the list and destroys it.
 */
#include "platform/async/task_state.h"

#include <utility>

#include "platform/runtime/console.h"

namespace QL::Platform {
namespace {

std::function<void(std::exception_ptr)>& UnobservedErrorHandler() {
    // Never deleted, so a state destroyed during static destruction still finds a live handler.
    static auto& s_Handler = *new std::function<void(std::exception_ptr)>;
    return s_Handler;
}

bool IsCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceled&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

void SetUnobservedErrorHandler(std::function<void(std::exception_ptr)> handler) {
    UnobservedErrorHandler() = std::move(handler);
}

namespace Detail {

TaskStateBase::~TaskStateBase() {
    if (m_Status != Status::Failed || m_Observed) {
        return;
    }
    // A copy, so a handler that installs another one does not destroy itself while it runs.
    if (const auto handler = UnobservedErrorHandler()) {
        Console::Guard([&] { handler(m_Error); });
    } else {
        Console::Exception(m_Error);
    }
}

void TaskStateBase::Finish(std::shared_ptr<TaskStateBase> state, std::exception_ptr error) {
    state->m_Status = !error                  ? Status::Succeeded
                      : IsCancellation(error) ? Status::Canceled
                                              : Status::Failed;
    state->m_Error = std::move(error);
    ResumeWaiters(std::move(state));
}

void TaskStateBase::Cancel(std::shared_ptr<TaskStateBase> state) {
    state->m_Status = Status::Canceled;
    ResumeWaiters(std::move(state));
}

void TaskStateBase::Observe() {
    m_Observed = true;
    switch (m_Status) {
        case Status::Pending: throw std::logic_error("The task has not ended yet.");
        case Status::Canceled: throw OperationCanceled();
        case Status::Failed: std::rethrow_exception(m_Error);
        case Status::Succeeded: return;
    }
}

// One at a time, because a waiter that runs may end another, which then leaves the list.
void TaskStateBase::ResumeWaiters(std::shared_ptr<TaskStateBase> state) {
    while (state && !state->m_Waiters.empty()) {
        Routine* waiter = state->m_Waiters.front();
        state->m_Waiters.erase(state->m_Waiters.begin());
        if (state->m_Waiters.empty()) {
            // Left as the only holder, the last waiter takes the result instead of copying it.
            state.reset();
        }
        waiter->Resume();
    }
}

bool Routine::IsStopped() const {
    return (m_OwnerWatch && m_OwnerWatch->token.stop_requested()) ||
           (m_TokenWatch && m_TokenWatch->token.stop_requested());
}

void Routine::WaitFor(TaskStateBase& awaited) {
    // await_ready also sends a stopped coroutine here when its task has already ended. Such a
    // state resumes nobody any more, so the check comes before joining the list.
    if (IsStopped()) {
        Abandon();
        return;
    }
    awaited.m_Waiters.push_back(this);
    m_Awaited = &awaited;
}

// A coroutine that is running cannot be destroyed; it notices the stop at its next co_await.
void Routine::OnStop::operator()() const noexcept {
    // Null while the coroutine runs or has not started, in which case nothing is destroyed here.
    if (TaskStateBase* awaited = std::exchange(routine->m_Awaited, nullptr)) {
        std::erase(awaited->m_Waiters, routine);
        // Destroys the promise and with it the stop_callback now running, which the standard
        // permits on this thread. Nothing may touch this object afterwards.
        routine->Abandon();
    }
}

void Routine::Resume() {
    // Cleared before resuming, or a stop during the run would destroy a running coroutine.
    m_Awaited = nullptr;
    // A stop can be requested while its callback for this coroutine has yet to run.
    if (IsStopped()) {
        Abandon();
    } else {
        m_Coroutine.resume();
    }
}

void Routine::End() {
    // State and error live in the promise, which destroy() frees, so they are moved out first.
    // Waiters run only after the coroutine's locals are gone.
    auto state = std::move(m_State);
    auto error = std::move(m_Error);
    m_Coroutine.destroy();
    TaskStateBase::Finish(std::move(state), std::move(error));
}

void Routine::Abandon() {
    auto state = std::move(m_State);
    m_Coroutine.destroy();
    TaskStateBase::Cancel(std::move(state));
}

}  // namespace Detail
}  // namespace QL::Platform
