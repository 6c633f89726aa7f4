/*
 * Registers a control module by running the given registration program on it. True only if the
 * program exited with code 0 within 60 s.
 */
#include "test_support/control_registration.h"

#include "test_support/child_process.h"

namespace test_support {

bool register_control_module(const std::string &regsvr, const std::string &module) {
    const FinishedRun run = run_to_end(regsvr, {module}, std::chrono::seconds(60));
    return run.ended && run.exit_code == 0;
}

}  // namespace test_support
