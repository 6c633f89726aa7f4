// libFuzzer target: any bytes opened as a recording, read in order, counted,
// read by number and searched by time; the invariants of recording_fuzz_check.h
// hold or the run stops.
#include <cstdio>
#include <cstdlib>

#include "recording_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto result = qdr615control::recording::fuzz_check::run(data, size);
    if (result.fault != nullptr) {
        std::fprintf(stderr, "recording_fuzz: %s\n", result.fault);
        std::abort();
    }
    return 0;
}
