/*
 * Tests how tasks pass on results, errors and cancellation, and how worker threads hand their
 * answers back to the frame loop. Most tests hold a completion source, start coroutines that wait
 * on it, and then decide when and how it ends. Coroutines of an owner end with that owner, which a
 * trace outside of it makes visible. Results from the thread pool arrive only when the frame loop
 * steps, so joining the workers alone does not complete a task.
 */
#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "platform/async/completion_source.h"
#include "platform/async/thread_pool.h"
#include "platform/runtime/scope_exit.h"
#include "platform/scene/frame_loop.h"
#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace Platform;

// Puts one more coroutine between a task and its observer. The body never reads the stop token;
// having it as a parameter is enough for a stop request to end the wait. The task is taken by
// value, so it lives in the coroutine itself.
template <class T>
Task<T> Relay(Task<T> task, std::stop_token /*stop*/ = {}) {
    co_return co_await std::move(task);
}

struct Owner final : Tracked {
    /// Writes to `trace`, which outlives the owner, how far it came.
    Task<> Run(Task<> awaited, Trace* trace, std::function<void()> between = nullptr) {
        // Captures the trace pointer and not the owner, since this also runs when the coroutine is
        // ended by the destruction of the owner.
        const ScopeExit unwind([trace] { trace->emplace_back("unwound"); });
        co_await awaited;
        trace->emplace_back("first");
        if (between) {
            // May destroy the owner. What follows uses only parameters, which live in the
            // coroutine, and no member of the owner.
            between();
        }
        // The awaited task is already done here, but the await is still the point where the loss
        // of the owner is noticed.
        co_await awaited;
        trace->emplace_back("second");
    }
};

TEST(Task, EveryWaiterGetsTheOutcomeAtOnce) {
    const CompletionSource<std::string> source;
    const auto first = Relay(source.GetTask());
    const auto second = Relay(source.GetTask());
    EXPECT_FALSE(first.IsDone());

    source.SetResult("result");
    // The first outcome counts, so this later cancellation changes nothing. Both waiters have
    // their result without a frame step.
    source.SetCanceled();
    EXPECT_EQ(first.Result(), "result");
    EXPECT_EQ(second.Result(), "result");
    EXPECT_EQ(Relay(source.GetTask()).Result(), "result");
}

TEST(Task, ASoleWaiterTakesTheResultWithoutCopying) {
    const auto produce = [](const std::uint8_t** address) -> Task<Bytes> {
        co_await NextFrame();
        Bytes bytes(100);
        *address = bytes.data();
        co_return bytes;
    };
    const auto consume = [](Task<Bytes> task, const std::uint8_t** address) -> Task<bool> {
        // Awaiting the moved task lets the result be moved out. The buffer then keeps its address
        // from the producer to here, while a copy would have another one.
        const Bytes bytes = co_await std::move(task);
        co_return bytes.data() == *address;
    };
    const std::uint8_t* address = nullptr;
    const auto isSameMemory = consume(produce(&address), &address);
    StepFrames();
    EXPECT_TRUE(isSameMemory.Result());
}

TEST(Task, OnlyErrorsThatNobodySawReachTheSink) {
    // The task dies when this lambda returns, and an error that nobody has read by then is
    // reported. Reading the result counts as seeing it, and a cancellation is not reported at all.
    const auto endWith = []<class Error>(const Error& error, bool observe) {
        const CompletionSource<> source;
        const Task<> task = Relay(source.GetTask());
        source.SetException(std::make_exception_ptr(error));
        if (observe) {
            EXPECT_THROW(task.Result(), Error);
        }
    };
    endWith(std::runtime_error("seen"), true);
    endWith(OperationCanceled(), false);
    endWith(std::runtime_error("lost"), false);
    EXPECT_THAT(TakeErrors(), ElementsAre("std.runtime_error: lost"));

    int handled = 0;
    SetUnobservedErrorHandler([&](const std::exception_ptr&) { ++handled; });
    endWith(std::runtime_error("handled"), false);
    EXPECT_EQ(handled, 1);
}

TEST(Task, EndsWhereItWaitsWhenItsOwnerIsDestroyed) {
    Trace trace;
    const CompletionSource<> source;
    auto owner = std::make_unique<Owner>();
    const Task<> inner = owner->Run(source.GetTask(), &trace);
    const Task<> sibling = owner->Run(inner, &trace);
    const Task<> outsider = Relay(inner);
    // An outside waiter that checks, at the moment of cancellation, whether the owner can still be
    // reached. The expected false means that its handle was already null.
    const auto findsOwner = [](Task<> task, Handle<Owner> handle) -> Task<bool> {
        try {
            co_await task;
        } catch (const OperationCanceled&) {
            co_return handle != nullptr;
        }
        co_return true;
    }(inner, owner.get());

    // Both routines of the owner unwind, one waiting on the source and one on the other routine.
    // The result set afterwards reaches neither, so no "first" appears.
    owner.reset();
    source.SetResult();
    EXPECT_THAT(trace, ElementsAre("unwound", "unwound"));
    EXPECT_TRUE(sibling.IsCanceled());
    EXPECT_THROW(outsider.Result(), OperationCanceled);
    EXPECT_FALSE(findsOwner.Result());
}

TEST(Task, ThatDestroysItsOwnOwnerEndsAtItsNextAwait) {
    Trace trace;
    const CompletionSource<> source;
    auto owner = std::make_unique<Owner>();
    // The first routine destroys the owner from its own callback. It runs on to its next await and
    // unwinds there, while the second, still waiting, ends without having written "first".
    const Task<> task = owner->Run(source.GetTask(), &trace, [&] { owner.reset(); });
    owner->Run(source.GetTask(), &trace).Forget();

    source.SetResult();
    EXPECT_THAT(trace, ElementsAre("first", "unwound", "unwound"));
    EXPECT_TRUE(task.IsCanceled());
}

TEST(Task, EndsWithAStopTokenOrAnAbandonedSource) {
    std::optional<CompletionSource<int>> source(std::in_place);
    const std::stop_source stop;
    const auto stopped = Relay(source->GetTask(), stop.get_token());
    const auto abandoned = Relay(source->GetTask());

    // Ends only the task that was given the token; the other waiter on the same source goes on
    // waiting.
    stop.request_stop();
    EXPECT_TRUE(stopped.IsCanceled());
    EXPECT_FALSE(abandoned.IsDone());
    // The token is already stopped at the call, so the task is cancelled and its value 1 is never
    // delivered.
    const auto neverStarted = [](std::stop_token) -> Task<int> { co_return 1; };
    EXPECT_TRUE(neverStarted(stop.get_token()).IsCanceled());

    // Destroying the source without an outcome cancels whoever still waits on it.
    source.reset();
    StepFrames();
    EXPECT_TRUE(abandoned.IsCanceled());
}

TEST(ThreadPool, WorksSideBySideAndAnswersInTheFrameLoop) {
    // Both jobs have to arrive before either can go on, so this passes only if two workers run at
    // the same time. With a single worker the first job would block for good.
    std::latch bothRun(2);
    const auto worker = Relay(ThreadPool::Run([&] {
        bothRun.arrive_and_wait();
        return std::this_thread::get_id();
    }));
    const auto failing = ThreadPool::Run([&] {
        bothRun.arrive_and_wait();
        throw FrameworkException("from a worker");
    });
    // Waits for the work but does not deliver the answer, which is why the task is not done until
    // the frame step below.
    ThreadPool::Join();
    EXPECT_FALSE(worker.IsDone());

    StepFrames();
    EXPECT_NE(worker.Result(), std::this_thread::get_id());
    EXPECT_FAILS(failing.Result(), "from a worker");

    std::atomic<int> done = 0;
    for (int i = 0; i < 100; ++i) {
        ThreadPool::Run([&] { ++done; }).Forget();
    }
    // Has to come before the counter is read, and before it goes out of scope, as the jobs hold it
    // by reference.
    ThreadPool::Join();
    EXPECT_EQ(done, 100);

    // One idle worker is told of a burst, and each that wakes tells the next: all of them run. A
    // join would wake them all, so the test waits without one.
    constexpr int Burst = 4;
    std::atomic<int> running = 0;
    std::atomic<bool> isReleased = false;
    // Gives up after ten seconds and returns the count reached, so a missing worker shows as a
    // number that is too low and not as a hang.
    const auto waitForAll = [&](int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (running < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return running.load();
    };
    for (int i = 0; i < Burst; ++i) {
        ThreadPool::Run([&] { ++running; }).Forget();
    }
    waitForAll(Burst);
    // Time for the new workers to go idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Reset only after the first burst has been counted, or a late increment would be added to the
    // second.
    running = 0;
    for (int i = 0; i < Burst; ++i) {
        ThreadPool::Run([&] {
            ++running;
            // Keeps its worker occupied until the release, so the count reaches 4 only if four
            // workers are awake at once.
            isReleased.wait(false);
        }).Forget();
    }
    EXPECT_EQ(waitForAll(Burst), Burst);
    // The value has to change before the notification, because a waiter that wakes and still finds
    // false goes back to waiting.
    isReleased = true;
    isReleased.notify_all();
    ThreadPool::Join();
}

}  // namespace
}  // namespace QL::Testing
