// The simulated scope as a child process of the test.
#pragma once

#include <string>
#include <vector>

#include "test_support/child_process.h"

namespace test_support {

// qdr615-sim (at `program`) with `args`; ready once it has printed its terminal's path, as it
// does when its link is there to connect to.
class SimulatorProcess : public ChildProcess {
public:
    SimulatorProcess(const std::string &program, const std::vector<std::string> &args)
        : ChildProcess(program, args) {}

    bool ready() const { return started() && first_line().find("/dev/") != std::string::npos; }
};

}  // namespace test_support
