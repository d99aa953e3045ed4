#pragma once

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

/// What the benchmarks are held to. Times are only ever compared with others of the same run.
namespace QL::Bench {

/// Enters a target for the summary. Meant for statics beside the benchmarks that they name.
struct Target {
    /// `subject` runs at least `ratio` times as fast as `reference`.
    static Target Speed(std::string subject, std::string reference, double ratio);

    /// `subject` takes at most `ratio` times as long as `reference`.
    static Target Cost(std::string subject, std::string reference, double ratio);

    /// `subject` reports at most `ratio` times the MemoryCounter of `reference`.
    static Target Memory(std::string subject, std::string reference, double ratio);

    /// `subject`, which runs through RunWarm, allocates nothing.
    static Target NoAllocations(std::string subject);

    /// `subject` reports at most `limit` in its counter `counter`: for what is counted rather
    /// than timed, such as frames, or what is a ratio already within one run.
    static Target AtMost(std::string subject, std::string counter, double limit);

    /// `subject` reports at most `ratio` times what `reference` reports in its counter `counter`.
    static Target CounterRatio(std::string subject, std::string reference, std::string counter,
                               double ratio);
};

inline constexpr const char* AllocationsCounter = "allocations";
inline constexpr const char* MemoryCounter = "memory";

/// Calls of operator new in the whole process so far, and what they asked for.
[[nodiscard]] std::int64_t AllocationCount();
[[nodiscard]] std::int64_t AllocatedBytes();

/// Times `step` after warming it up, and counts what it allocates from then on.
template <class Step>
void RunWarm(benchmark::State& state, Step step) {
    for (int i = 0; i < 100; ++i) {
        step();
    }
    std::int64_t allocations = 0;
    for ([[maybe_unused]] auto iteration : state) {
        const std::int64_t before = AllocationCount();
        step();
        allocations += AllocationCount() - before;
    }
    state.counters[AllocationsCounter] = static_cast<double>(allocations);
}

}  // namespace QL::Bench
