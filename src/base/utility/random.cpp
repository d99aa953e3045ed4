/*
 * Draws numbers from one Mersenne Twister that all callers share. The engine is made on first use
 * and reached only with s_Mutex held. NextBits takes that lock for a single draw, so code that
 * already holds it must call Engine directly.
 */
#include "base/utility/random.h"

#include <chrono>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>

namespace QL::Utility::Random {
namespace {

std::uint32_t SeedFromClock() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<Ticks>(now).count());
}

std::mutex s_Mutex;

// The engine's sequence is standard; those of the standard distributions are not, so none is used.
std::mt19937_64& Engine() {
    static std::mt19937_64 s_Random(SeedFromClock());
    return s_Random;
}

std::uint64_t NextBits() {
    const std::scoped_lock lock(s_Mutex);
    return Engine()();
}

}  // namespace

void SetSeed(int seed) {
    const std::scoped_lock lock(s_Mutex);
    Engine().seed(static_cast<std::uint32_t>(seed));
}

int GetRandom() {
    return GetRandom(0, std::numeric_limits<int>::max());
}

int GetRandom(int maxValue) {
    return GetRandom(0, maxValue);
}

int GetRandom(int minValue, int maxValue) {
    if (minValue > maxValue) {
        throw std::invalid_argument("The maximum is below the minimum.");
    }
    // Widened first, because the distance between two ints may not fit an int.
    const auto span = static_cast<std::uint64_t>(std::int64_t{maxValue} - minValue);
    // Equal bounds use up no draw and avoid a division by zero. Bounds 5 and 8 give a span of 3,
    // so 5, 6 or 7.
    const auto offset = static_cast<std::int64_t>(span == 0 ? 0 : NextBits() % span);
    return static_cast<int>(minValue + offset);
}

double GetRandomDouble() {
    // The top 53 bits fit a double exactly, so nothing rounds up to 1.
    return static_cast<double>(NextBits() >> 11) * 0x1p-53;
}

void GetRandomBytes(ByteSpan buffer) {
    const std::scoped_lock lock(s_Mutex);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // One draw serves eight bytes, lowest first; a buffer of ten takes two draws and drops six
        // bytes of the second.
        bits = i % sizeof bits == 0 ? Engine()() : bits >> 8;
        buffer[i] = static_cast<std::uint8_t>(bits);
    }
}

}  // namespace QL::Utility::Random
