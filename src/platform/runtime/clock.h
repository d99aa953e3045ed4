#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace QL::Platform {

/// A moment in UTC.
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

/// "2026-01-31 08:05:09"
[[nodiscard]] std::string ToString(DateTime time);

/// The wall clock. Any thread may read it.
namespace Clock {

[[nodiscard]] DateTime UtcNow();

/// Shifted into the device's time zone, for showing.
[[nodiscard]] DateTime LocalNow();

/// Whole seconds since 1970-01-01 UTC.
[[nodiscard]] std::int64_t UnixSeconds();

/// Replaces the system's clock; null brings it back.
void SetSource(DateTime (*source)());

}  // namespace Clock
}  // namespace QL::Platform
