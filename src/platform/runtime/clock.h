#pragma once

#include <chrono>
#include <string>

namespace QL::Platform {

/// A moment in UTC.
using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

/// "2026-01-31 08:05:09"
[[nodiscard]] std::string ToString(DateTime time);

/// The wall clock. Any thread may read it.
namespace Clock {

[[nodiscard]] DateTime UtcNow();

/// Replaces the system's clock; null brings it back.
void SetSource(DateTime (*source)());

}  // namespace Clock
}  // namespace QL::Platform
