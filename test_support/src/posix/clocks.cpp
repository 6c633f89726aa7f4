/*
 * Reads three POSIX clocks as seconds in a double: monotonic time, CPU time of the whole process,
 * and CPU time of the calling thread.
 */
#include "test_support/clocks.h"

#include <time.h>

namespace test_support {
namespace {

double seconds_of(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    // For example, 2 s and 500000000 ns give 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

double monotonic_seconds() {
    return seconds_of(CLOCK_MONOTONIC);
}

double process_cpu_seconds() {
    return seconds_of(CLOCK_PROCESS_CPUTIME_ID);
}

double thread_cpu_seconds() {
    return seconds_of(CLOCK_THREAD_CPUTIME_ID);
}

}  // namespace test_support
