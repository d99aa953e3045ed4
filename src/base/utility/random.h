#pragma once

#include "platform/runtime/bytes.h"

/// One shared pseudo-random generator, seeded from the clock. Any thread may call. Not for secrets.
namespace QL::Utility::Random {

/// A seed gives the same sequence on every device.
void SetSeed(int seed);

/// The upper bound is never reached, unless it equals the lower one. Bounds in the wrong order
/// throw std::invalid_argument.
[[nodiscard]] int GetRandom();
[[nodiscard]] int GetRandom(int maxValue);
[[nodiscard]] int GetRandom(int minValue, int maxValue);

/// From 0 up to, but not including, 1.
[[nodiscard]] double GetRandomDouble();

void GetRandomBytes(ByteSpan buffer);

}  // namespace QL::Utility::Random
