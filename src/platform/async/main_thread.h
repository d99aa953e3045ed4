#pragma once

#include <functional>

/// The way from other threads into the frame loop.
namespace QL::Platform::MainThread {

/// Has the next frame run `action`. Any thread may call; actions run in the order they came.
void Post(std::function<void()> action);

/// The frame loop's side: runs what has been posted so far, and logs what an action throws.
void RunPosted();

}  // namespace QL::Platform::MainThread
