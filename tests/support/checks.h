#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/framework_exception.h"
#include "base/reference_pool.h"
#include "platform/async/task.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/composite_format.h"
#include "platform/runtime/console.h"

namespace QL::Testing {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

/// What happened, in order.
using Trace = std::vector<std::string>;

/// The bytes of a text such as "1F 8B 08".
[[nodiscard]] Bytes Hex(std::string_view digits);

/// Bytes without a short period, the same on every call.
[[nodiscard]] Bytes Noise(std::size_t size);

[[nodiscard]] Bytes ToBytes(std::string_view text);

/// In the framework's own form of gzip.
[[nodiscard]] Bytes Gzip(ByteView bytes);

/// The message of the exception that `action` throws.
template <class Exception = FrameworkException, class Action>
[[nodiscard]] std::string FailureOf(Action action) {
    try {
        action();
    } catch (const Exception& exception) {
        return exception.what();
    }
    return "(nothing was thrown)";
}

/// Takes the console's entries of that severity. An error entry that is left fails the test.
[[nodiscard]] Trace TakeLog(Platform::Console::Severity severity);
[[nodiscard]] Trace TakeErrors();
void CaptureConsole();

/// All zero for a type that the reference pool has not met.
[[nodiscard]] ReferencePoolInfo PoolInfoOf(const Platform::Type& type);

template <class T>
[[nodiscard]] int InUse() {
    return PoolInfoOf(Platform::TypeOf<T>()).UsingReferenceCount;
}

void StepFrames(int count = 1, float seconds = 0.25F);

/// Steps frames in which no time passes, for as long as real servers and workers need. Throws when
/// it has not happened within half a minute.
void RunUntil(const std::function<bool()>& isDone);

template <class T>
T Await(const Platform::Task<T>& task) {
    RunUntil([&] { return task.IsDone(); });
    return task.Result();
}

}  // namespace QL::Testing

/// The statement throws a FrameworkException with exactly that message.
#define EXPECT_FAILS(statement, message) \
    EXPECT_EQ(::QL::Testing::FailureOf([&] { static_cast<void>(statement); }), message)

/// EXPECT_THROW for a call whose result may not be discarded.
#define EXPECT_RAISES(statement, exception) EXPECT_THROW(static_cast<void>(statement), exception)

/// Mesa's drivers leak, and are unloaded before LeakSanitizer reports, so that no suppression can
/// name what they leaked; and under ThreadSanitizer the threads of its software rasteriser race
/// with each other inside the driver. What draws on the GPU is therefore checked in the release
/// build alone.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHERE_THE_GPU_DRIVER_LEAKS() GTEST_SKIP() << "Mesa's drivers leak"
#elif defined(__SANITIZE_THREAD__)
#define SKIP_WHERE_THE_GPU_DRIVER_LEAKS() GTEST_SKIP() << "Mesa's drivers race inside themselves"
#else
#define SKIP_WHERE_THE_GPU_DRIVER_LEAKS() static_cast<void>(0)
#endif
