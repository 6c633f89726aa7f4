// One sample frame as the scope control showed it, with the settings the
// scope had reported at that moment: a plain copy a host may keep.
#pragma once

#include <cstdint>

namespace qdr615control {

struct ChannelCapture {
    int32_t enabled = 0;   // 1 = on
    int32_t probe = 0;     // 1 or 10
    int32_t coupling = 0;  // 1 AC, 2 DC
    int32_t ground = 0;    // 1 = input grounded
    uint8_t volt_div = 0;  // step index
    uint8_t y_pos = 0;
    uint8_t samples[256] = {};
};

struct SampleFrame {
    // Counts the sample frames the control has shown, from 1; 0 = none yet.
    uint64_t sequence = 0;
    // Milliseconds since 1970-01-01 UTC when the frame arrived.
    int64_t captured_ms = 0;
    ChannelCapture channel[2];
    int32_t timebase = 0;
    int32_t trigger_mode = 0;
    int32_t trigger_edge = 0;
    int32_t trigger_channel = 0;
    uint8_t trigger_level = 0;
    int32_t hold = 0;
};

}  // namespace qdr615control
