/*
 * Counts down by the unscaled time of each awaited frame; zero or less waits for none.
 */
#include "platform/scene/delay.h"

#include "platform/scene/frame_loop.h"

namespace QL::Platform {

Task<> Delay(float realSeconds, std::stop_token /*stop*/) {
    while (realSeconds > 0) {
        co_await NextFrame();
        realSeconds -= Time::UnscaledDeltaTime();
    }
}

}  // namespace QL::Platform
