/*
 * Times checksums, masking, event delivery, task handling and reference pooling, with zlib and
 * memcpy as yardsticks. The byte benchmarks share one loop over a random buffer of 1 MiB, while
 * the others hand a single step to RunWarm. The targets refer to benchmarks by their registered
 * names, so the two have to be renamed together.
 */
#include <cstring>

#include <zlib.h>

#include "base/event_pool.h"
#include "base/reference_pool.h"
#include "base/task_pool.h"
#include "base/utility/encryption.h"
#include "base/utility/random.h"
#include "base/utility/verifier.h"
#include "targets.h"

namespace QL::Bench {
namespace {

template <class Work>
void OverOneMebibyte(benchmark::State& state, Work work) {
    Bytes bytes(1 << 20);
    Utility::Random::GetRandomBytes(bytes);
    for ([[maybe_unused]] auto iteration : state) {
        work(bytes);
        // Makes the compiler assume that all memory is read and written here, so that what one
        // iteration stores is not dropped in favour of the next.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::ssize(bytes));
}

void Crc32(benchmark::State& state) {
    OverOneMebibyte(state, [](ByteView bytes) {
        benchmark::DoNotOptimize(Utility::Verifier::GetCrc32(bytes));
    });
}

void ZlibCrc32(benchmark::State& state) {
    OverOneMebibyte(state, [](ByteView bytes) {
        benchmark::DoNotOptimize(crc32_z(0, bytes.data(), bytes.size()));
    });
}

void XorMask(benchmark::State& state) {
    const Bytes key = {0x12, 0x34, 0x56, 0x78};
    OverOneMebibyte(state,
                    [&](ByteSpan bytes) { Utility::Encryption::GetSelfXorBytes(bytes, key); });
}

void Memcpy(benchmark::State& state) {
    Bytes copy(1 << 20);
    // Lets the address escape, so that ClobberMemory counts as a read of the copy. Without it the
    // compiler could drop a memcpy whose result nothing uses.
    benchmark::DoNotOptimize(copy.data());
    OverOneMebibyte(state,
                    [&](ByteView bytes) { std::memcpy(copy.data(), bytes.data(), bytes.size()); });
}

struct Ping final : BaseEventArgs {
    [[nodiscard]] int Id() const override { return 1; }
    void Clear() override {}
};

void FireAndDeliver(benchmark::State& state) {
    EventPool<Ping> pool(EventPoolMode::Default);
    // Subscribed under 1, the id that Ping::Id returns; the two have to stay equal for the event
    // to find its handler.
    pool.Subscribe(1, [](const std::any&, Ping& e) { benchmark::DoNotOptimize(&e); });
    RunWarm(state, [&] {
        pool.Fire(&pool, ReferencePool::Acquire<Ping>());
        pool.Update(0, 0);
    });
}

struct Chore final : TaskBase {};

class ChoreAgent final : public ITaskAgent<Chore> {
public:
    [[nodiscard]] Chore* Task() const override { return m_Task; }
    void Initialize() override {}
    void Update(float /*elapseSeconds*/, float /*realElapseSeconds*/) override {
        m_Task->SetDone(true);
    }
    void Shutdown() override {}
    void Reset() override { m_Task = nullptr; }

    StartTaskStatus Start(Chore& task) override {
        m_Task = &task;
        return StartTaskStatus::CanResume;
    }

private:
    Chore* m_Task = nullptr;
};

void RunTask(benchmark::State& state) {
    TaskPool<Chore> pool;
    pool.AddAgent(std::make_unique<ChoreAgent>());
    RunWarm(state, [&] {
        pool.AddTask(ReferencePool::Acquire<Chore>());
        // Updates at least once, as no agent need be working right after AddTask: a plain while
        // loop could leave the task waiting. The agent marks its task done in its Update, which
        // lets the loop end.
        do {
            pool.Update(0, 0);
        } while (pool.WorkingAgentCount() > 0);
    });
}

void StrictRelease(benchmark::State& state) {
    ReferencePool::SetEnableStrictCheck(true);
    // Fills the pool with 10 or 100,000 spare objects, the one difference between the two runs.
    // The check and the pool of Ping outlast this function and FireAndDeliver uses the same type,
    // so both are put back at the end.
    ReferencePool::Add<Ping>(static_cast<int>(state.range(0)));
    RunWarm(state, [] { ReferencePool::Release(ReferencePool::Acquire<Ping>()); });
    ReferencePool::RemoveAll<Ping>();
    ReferencePool::SetEnableStrictCheck(false);
}

BENCHMARK(Crc32);
BENCHMARK(ZlibCrc32);
BENCHMARK(XorMask);
BENCHMARK(Memcpy);
BENCHMARK(FireAndDeliver);
BENCHMARK(RunTask);
BENCHMARK(StrictRelease)->Arg(10)->Arg(100'000);

[[maybe_unused]] const Target Targets[] = {
    Target::Speed("Crc32", "ZlibCrc32", 0.7),
    Target::Speed("XorMask", "Memcpy", 0.5),
    Target::NoAllocations("FireAndDeliver"),
    Target::NoAllocations("RunTask"),
    Target::Cost("StrictRelease/100000", "StrictRelease/10", 1.5),
};

}  // namespace
}  // namespace QL::Bench
