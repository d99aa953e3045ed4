#pragma once

#include <chrono>
#include <functional>

/// The way from other threads into the frame loop.
namespace QL::Platform::MainThread {

/// Has the frame loop run `action` soon. Any thread may call; actions run in the order they came.
void Post(std::function<void()> action);

/// The frame loop's side: runs what has been posted so far, and logs what an action throws.
void RunPosted();

/// Sleeps until something is posted. False when the deadline came first.
[[nodiscard]] bool WaitForPosted(std::chrono::steady_clock::time_point deadline);

}  // namespace QL::Platform::MainThread
