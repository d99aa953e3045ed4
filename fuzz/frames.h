#pragma once

#include <chrono>
#include <cstdlib>

#include "platform/async/main_thread.h"
#include "platform/async/task.h"
#include "platform/runtime/console.h"
#include "platform/scene/frame_loop.h"

/// For fuzzers that run the frame loop, as the player does, on the thread that calls TestInput.
namespace QL::Fuzz {

/// Whatever an input makes the program log is no finding, and writing it out would slow the run.
/// With QL_FUZZ_LOG set it is written, to see what one input does.
inline void SilenceConsole() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before the first worker starts
    if (!std::getenv("QL_FUZZ_LOG")) {
        Platform::Console::SetSink([](Platform::Console::Severity, std::string_view) {});
    }
}

/// Steps frames in which no time passes until the workers and the coroutines behind `task` are
/// done. One that never ends is a hang, which the fuzzer's time-out reports.
template <class T>
T Settle(const Platform::Task<T>& task) {
    while (!task.IsDone()) {
        std::ignore = Platform::MainThread::WaitForPosted(std::chrono::steady_clock::now() +
                                                          std::chrono::milliseconds(1));
        Platform::FrameLoop::Step(0);
    }
    return task.Result();
}

}  // namespace QL::Fuzz
