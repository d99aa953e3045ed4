/*
 * Counts the calls of the process's operator new and the bytes they ask for, as running totals
 * that a benchmark reads before and after its work. Frees are not subtracted.
 */
#include <atomic>
#include <cstdlib>
#include <new>

#include "targets.h"

namespace {

std::atomic<std::int64_t> s_Allocations = 0;
std::atomic<std::int64_t> s_Bytes = 0;

}  // namespace

std::int64_t QL::Bench::AllocationCount() {
    return s_Allocations.load(std::memory_order_relaxed);
}

std::int64_t QL::Bench::AllocatedBytes() {
    return s_Bytes.load(std::memory_order_relaxed);
}

// These replace the operators of the whole process, libql's included.
void* operator new(std::size_t size) {
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    s_Bytes.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    // malloc(0) may return null, which the next line would take for exhausted memory.
    void* memory = std::malloc(size > 0 ? size : 1);
    return memory ? memory : throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
