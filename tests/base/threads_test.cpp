/*
 * Races four worker threads against the main thread, first on an event pool and then on the shared
 * utilities. Race repeats the work a fixed number of times per worker while the main thread keeps
 * interfering, and returns once the workers have finished.
 */
#include <thread>

#include "base/event_pool.h"
#include "base/utility/marshal.h"
#include "base/utility/random.h"
#include "base/utility/verifier.h"
#include "support/checks.h"
#include "support/test_event.h"

namespace QL::Testing {
namespace {

using namespace Utility;

constexpr int ThreadCount = 4;
constexpr int Rounds = 2000;

/// Runs `work` on several threads while the main thread keeps doing `meanwhile`.
void Race(const std::function<void(int thread)>& work, const std::function<void()>& meanwhile) {
    // Declared before the threads, so it is destroyed after them: the jthread destructors join
    // while the counter still exists.
    std::atomic<int> running = ThreadCount;
    std::vector<std::jthread> threads(ThreadCount);
    for (int thread = 0; thread < ThreadCount; ++thread) {
        // The index is captured by value because the loop changes it while the worker runs.
        threads[thread] = std::jthread([&, thread] {
            for (int round = 0; round < Rounds; ++round) {
                work(thread);
            }
            --running;
        });
    }
    while (running > 0) {
        meanwhile();
        std::this_thread::yield();
    }
}

TEST(Threads, EventsFromWorkersAllArriveAndAreCountedExactly) {
    ReferencePool::SetEnableStrictCheck(true);
    EventPool<TestEvent> pool(EventPoolMode::Default);
    // Plain integers are enough, since the handler counts inside Update, which only the main
    // thread calls.
    std::vector<int> delivered(ThreadCount);
    pool.SetDefaultHandler([&](const std::any&, const TestEvent& e) { ++delivered[e.id]; });
    Race([&](int thread) { pool.Fire({}, TestEvent::Create(thread)); },
         [&] {
             EXPECT_GE(InUse<TestEvent>(), 0);
             EXPECT_LE(pool.EventCount(), ThreadCount * Rounds);
             pool.Update(0, 0);
         });
    // Picks up events fired after the last Update of the race.
    pool.Update(0, 0);

    EXPECT_EQ(delivered, std::vector(ThreadCount, Rounds));
    const ReferencePoolInfo info = PoolInfoOf(Platform::TypeOf<TestEvent>());
    EXPECT_EQ(info.AcquireReferenceCount, ThreadCount * Rounds);
    EXPECT_EQ(info.ReleaseReferenceCount, ThreadCount * Rounds);
    // Holds only when all objects ever added have come back to the pool.
    EXPECT_EQ(info.UnusedReferenceCount, info.AddReferenceCount);
}

TEST(Threads, SharedUtilitiesServeWorkersWhileTheMainThreadResetsThem) {
    Race(
        [](int thread) {
            EXPECT_EQ(TestEvent::Create(thread)->id, thread);
            Bytes salt(4);
            Random::GetRandomBytes(salt);
            const std::int64_t value = Random::GetRandom();
            EXPECT_EQ(Marshal::BytesToStructure<std::int64_t>(Marshal::StructureToBytes(value)),
                      value);
            EXPECT_EQ(Text::Format("{0}", value), std::to_string(value));
            // This is the standard CRC-32 check value for these digits. It exceeds INT_MAX, so the
            // cast makes it negative.
            EXPECT_EQ(Verifier::GetCrc32(AsBytes("123456789")), static_cast<int>(0xCBF43926));
        },
        [] {
            ReferencePool::ClearAll();
            // Reseeding makes the workers' values unpredictable, so they compare round trips and
            // not the numbers themselves.
            Random::SetSeed(1);
            Marshal::FreeCachedHGlobal();
            Text::SetTextHelper(std::make_shared<DefaultTextHelper>());
        });
}

}  // namespace
}  // namespace QL::Testing
