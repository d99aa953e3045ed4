/*
 * Checks that Clock adds the right local offset on both sides of a daylight saving change, also
 * after 2038.
 */
#include "platform/runtime/clock.h"

#include <cstdlib>
#include <ctime>

#include "support/checks.h"

namespace QL::Testing {
namespace {

using namespace std::chrono;
using namespace Platform;

// Static because the clock's source captures nothing.
DateTime s_Now;

TEST(Clock, ShiftsIntoTheLocalZoneBeyondTheYear2038) {
    // Central European time by its rule, which needs no zone database.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // NOLINT(concurrency-mt-unsafe)
    ::tzset();
    Clock::SetSource([] { return s_Now; });
    // Summer adds two hours, winter one; 5 April 2040 already follows the change on 25 March.
    const std::pair<DateTime, const char*> cases[] = {
        {sys_days(2026y / 7 / 1) + 12h, "2026-07-01 14:00:00"},
        {sys_days(2040y / 1 / 15) + 12h, "2040-01-15 13:00:00"},
        {sys_days(2040y / 4 / 5) + 12h, "2040-04-05 14:00:00"},
    };
    for (const auto& [now, local] : cases) {
        s_Now = now;
        EXPECT_EQ(ToString(Clock::LocalNow()), local);
    }
    // Takes the test's source out again for later tests.
    Clock::SetSource(nullptr);
}

}  // namespace
}  // namespace QL::Testing
