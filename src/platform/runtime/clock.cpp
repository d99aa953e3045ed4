/*
 * Reads the time from one replaceable source and turns it into text, local time or Unix seconds.
 * UtcNow picks the source, and the other readers go through it, so a replaced source shifts them
 * too.
 */
#include "platform/runtime/clock.h"

#include <atomic>
#include <ctime>

#include "platform/runtime/composite_format.h"

namespace QL::Platform {

static_assert(sizeof(std::time_t) == sizeof(std::int64_t), "Times must have 64 bits.");

namespace {

std::atomic<DateTime (*)()> s_Source = nullptr;

}  // namespace

std::string ToString(DateTime time) {
    using namespace std::chrono;
    const auto second = floor<seconds>(time);
    // Flooring keeps the time of day positive before 1970: one second before the epoch is 23:59:59
    // of the previous day.
    const auto day = floor<days>(second);
    const year_month_day date(day);
    const hh_mm_ss clock(second - day);
    return Format("{0:D4}-{1:D2}-{2:D2} {3:D2}:{4:D2}:{5:D2}", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

DateTime Clock::UtcNow() {
    const auto source = s_Source.load();
    return source ? source() : std::chrono::floor<DateTime::duration>(DateTime::clock::now());
}

DateTime Clock::LocalNow() {
    const DateTime now = UtcNow();
    const std::time_t time = DateTime::clock::to_time_t(now);
    // If the conversion fails, the offset is 0 and the result stays in UTC.
    std::tm local = {};
    return now + std::chrono::seconds(::localtime_r(&time, &local) ? local.tm_gmtoff : 0);
}

std::int64_t Clock::UnixSeconds() {
    return std::chrono::floor<std::chrono::seconds>(UtcNow()).time_since_epoch().count();
}

void Clock::SetSource(DateTime (*source)()) {
    s_Source = source;
}

}  // namespace QL::Platform
