// Clocks for the benchmarks' figures, in seconds.
#pragma once

namespace test_support {

double monotonic_seconds();
// User and system time of all threads of this process.
double process_cpu_seconds();
// User and system time of the calling thread.
double thread_cpu_seconds();

}  // namespace test_support
