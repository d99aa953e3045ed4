#pragma once

#include <chrono>
#include <ranges>
#include <stop_token>
#include <tuple>

#include "platform/async/thread_pool.h"
#include "platform/scene/frame_loop.h"

// Main-thread work over every record of a table, which a large game has hundreds of thousands of:
// done in one go it would take a frame or more.
namespace QL::Resource {

/// When the share of the running frame that such passes take together ends: as much as the
/// hand-overs of downloads get, from the moment that the first pass of the frame asks. Main thread
/// only.
[[nodiscard]] std::chrono::steady_clock::time_point EndOfShare();

/// Calls `step` with each of `items` in turn, over as many frames as it takes, within each frame's
/// share. Nothing may change `items` meanwhile; the step may change what it reads, and sees that
/// change in the items after. Main thread only.
template <std::ranges::view Items, class Step>
Platform::Task<> InSlices(Items items, Step step, std::stop_token /*stop*/) {
    // The clock costs little next to a step, and a step little next to the share.
    constexpr int StepsBetweenLooks = 64;
    int steps = 0;
    for (auto&& item : items) {
        step(item);
        if (++steps % StepsBetweenLooks == 0 && std::chrono::steady_clock::now() >= EndOfShare()) {
            co_await Platform::NextFrame();
        }
    }
}

/// Lets a worker free them: a table's records and their names take the main thread milliseconds
/// by the hundred thousand. What they hold may be shared with the main thread only through
/// counted references.
template <class... Things>
void FreeOnWorker(Things... things) {
    Platform::ThreadPool::Run([held = std::make_tuple(std::move(things)...)]() mutable {
        [[maybe_unused]] const auto freed = std::move(held);
    }).Forget();
}

}  // namespace QL::Resource
