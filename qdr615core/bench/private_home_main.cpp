// The benchmarks' main: commands and echo frames append to the user's trace, so
// the whole run keeps it in a home of its own.
#include <benchmark/benchmark.h>

#include "test_support/private_home.h"

int main(int argc, char **argv) {
    test_support::PrivateHome home;
    if (!home.ok())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
