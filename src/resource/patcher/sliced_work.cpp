/*
 * Keeps one deadline per frame for main-thread passes to share.
 */
#include "resource/patcher/sliced_work.h"

#include <limits>

namespace QL::Resource {

std::chrono::steady_clock::time_point EndOfShare() {
    struct Share {
        std::uint64_t frame = std::numeric_limits<std::uint64_t>::max();
        std::chrono::steady_clock::time_point end;
    };
    static Share s_Share;
    // Later calls in the same frame get the stored end, so several passes together cannot exceed
    // one share.
    if (const std::uint64_t frame = Platform::Time::FrameCount(); frame != s_Share.frame) {
        s_Share = {.frame = frame,
                   .end = std::chrono::steady_clock::now() +
                          Platform::Time::SpareShare(Platform::Time::UnscaledDeltaTime())};
    }
    return s_Share.end;
}

}  // namespace QL::Resource
