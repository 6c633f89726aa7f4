// libFuzzer target: arbitrary chunk sequences into one record, every stream
// invariant checked after each chunk and at each notification.
#include <stdio.h>
#include <stdlib.h>

#include "rx_fuzz_check.h"

using namespace qdr615;  // the library's internals under test

// Echo frames append to the debug trace. The trace is not what is fuzzed: its
// state folder below /dev/null can never be made, so it has no file and drops
// the line, and a long run neither slows down on file appends nor writes anywhere.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("XDG_STATE_HOME", "/dev/null", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const rx_check::RunResult result = rx_check::run_chunk_sequence(data, size);
    if (result.fault != nullptr) {
        fprintf(stderr, "rx_fuzz: stream invariant broken: %s\n", result.fault);
        abort();
    }
    return 0;
}
