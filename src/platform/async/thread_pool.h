#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/async/task.h"

/// Worker threads for work that would stall a frame. Called from the main thread only.
namespace QL::Platform::ThreadPool {

class Job {
public:
    virtual ~Job() = default;

    /// On a worker.
    virtual void Work() noexcept = 0;

    /// Afterwards, in the frame loop, where the job is also destroyed.
    virtual void Complete() = 0;
};

void Submit(std::unique_ptr<Job> job);

/// Waits for all submitted work and ends the workers. Later work starts new ones.
void Join();

/// Calls `function` on a worker. Its result or exception arrives in the frame loop.
template <class Function, class Result = std::invoke_result_t<Function&>>
Task<Result> Run(Function function) {
    struct FunctionJob final : Job {
        explicit FunctionJob(Function work) : function(std::move(work)) {}

        void Work() noexcept override {
            try {
                if constexpr (std::is_void_v<Result>) {
                    function();
                } else {
                    state->value = function();
                }
            } catch (...) {
                error = std::current_exception();
            }
        }

        void Complete() override {
            Detail::TaskStateBase::Finish(std::move(state), std::move(error));
        }

        Function function;
        std::exception_ptr error;
        std::shared_ptr<Detail::TaskState<Result>> state =
            std::make_shared<Detail::TaskState<Result>>();
    };

    auto job = std::make_unique<FunctionJob>(std::move(function));
    Task<Result> task(job->state);
    Submit(std::move(job));
    return task;
}

}  // namespace QL::Platform::ThreadPool
