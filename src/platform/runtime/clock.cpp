#include "platform/runtime/clock.h"

#include <atomic>

#include "platform/runtime/composite_format.h"

namespace QL::Platform {
namespace {

std::atomic<DateTime (*)()> s_Source = nullptr;

}  // namespace

std::string ToString(DateTime time) {
    using namespace std::chrono;
    const auto second = floor<seconds>(time);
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

void Clock::SetSource(DateTime (*source)()) {
    s_Source = source;
}

}  // namespace QL::Platform
