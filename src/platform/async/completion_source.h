#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "platform/async/main_thread.h"
#include "platform/async/task.h"

namespace QL::Platform {

/// The producing end of a Task that no coroutine drives. Main thread only.
///
/// The first outcome counts and resumes the waiting coroutines before the call returns; they may
/// destroy the source. Copies share one task, which is cancelled in the next frame if the last of
/// them goes without an outcome.
template <class T = void>
class CompletionSource {
public:
    CompletionSource() : m_Producer(std::make_shared<Producer>()) {}

    Task<T> GetTask() const { return Task<T>(m_Producer->state); }

    /// Takes the result, or nothing when `T` is void.
    template <class... Value>
    void SetResult(Value&&... value) const {
        if (m_Producer->IsPending()) {
            m_Producer->state->value.emplace(std::forward<Value>(value)...);
            State::Finish(m_Producer->state, nullptr);
        }
    }

    void SetException(std::exception_ptr error) const {
        if (m_Producer->IsPending()) {
            State::Finish(m_Producer->state, std::move(error));
        }
    }

    void SetCanceled() const {
        if (m_Producer->IsPending()) {
            State::Cancel(m_Producer->state);
        }
    }

private:
    using State = Detail::TaskState<T>;

    struct Producer {
        // Not at once: a destructor may run in the middle of anything.
        ~Producer() {
            if (IsPending() && state.use_count() > 1) {
                MainThread::Post([orphan = state] { State::Cancel(orphan); });
            }
        }

        [[nodiscard]] bool IsPending() const {
            return state->GetStatus() == State::Status::Pending;
        }

        std::shared_ptr<State> state = std::make_shared<State>();
    };

    std::shared_ptr<Producer> m_Producer;
};

}  // namespace QL::Platform
