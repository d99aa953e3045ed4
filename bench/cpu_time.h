#pragma once

#include <ctime>

namespace QL::Bench {

/// The CPU time of `clock` in seconds: by default of the calling thread alone, so that being put
/// aside on a busy machine does not count.
inline double CpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec time = {};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

}  // namespace QL::Bench
