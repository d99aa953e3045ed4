#pragma once

#include <chrono>
#include <cstdint>

#include "platform/async/task.h"

namespace QL::Platform {

/// The host's side of the platform. The thread that calls it is the main thread.
namespace FrameLoop {

/// Runs one frame that is `realSeconds` long: start hooks, what was posted and the coroutines that
/// wait for this frame, per-frame hooks, end-of-frame hooks and coroutines, the writes of the
/// durable state that changed (durable_state.h), then the destructions and the scene load that
/// were asked for. Answers false once the application has quit:
/// every object is destroyed and every worker joined by then, and nothing posted runs any more.
bool Step(float realSeconds);

/// Spends the time between two frames: sleeps, and runs what other threads post as it comes, so
/// that downloads and workers are not held to the frame rate. Returns early once a quit is asked
/// for.
void IdleUntil(std::chrono::steady_clock::time_point deadline);

void NotifyFocus(bool hasFocus);
void NotifyLowMemory();

}  // namespace FrameLoop

/// The running frame's lengths, in seconds.
namespace Time {

/// Game time: the real length times the time scale that held when the frame began.
[[nodiscard]] float DeltaTime();
[[nodiscard]] float UnscaledDeltaTime();

[[nodiscard]] float TimeScale();

/// The frames that have begun.
[[nodiscard]] std::uint64_t FrameCount();

/// A negative scale counts as 0.
void SetTimeScale(float scale);

/// What the main thread may spend, after a frame `realSeconds` long, on work that the frames do not
/// wait for, such as handing over downloads or working out a patch: a quarter of that length, at
/// least 2 ms for frames that follow one another without a wait. The frame keeps most of its time
/// however much of such work there is.
[[nodiscard]] std::chrono::steady_clock::duration SpareShare(float realSeconds);

}  // namespace Time

/// Ends in the next frame that begins, before its per-frame hooks.
Task<> NextFrame();

/// Ends after the next end-of-frame hooks.
Task<> EndOfFrame();

}  // namespace QL::Platform
