// What the scope does with one checked command frame: the state change and
// the reply bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol.h"
#include "scope_state.h"

namespace qdr615sim {

struct CommandOutcome {
    std::vector<uint8_t> reply;  // echo or settings frame; empty for none
    bool rearm_once = false;     // once mode may take one more frame
};

// Codes 0..40 change the state and are echoed (with the value for 35..40),
// 46 stores the trigger limits silently, 47 answers with the settings frame,
// every other code is ignored.
CommandOutcome apply_command(ScopeState &state, const CommandFrame &frame);

}  // namespace qdr615sim
