// The command exports. Each checks its arguments against its value set,
// sends nothing outside it, and otherwise sends through send_command. The
// result carries no status and is always 0.
#include "command_frame.h"
#include "protocol.h"

// The exports are C functions outside the library's namespace.
using namespace qdr615;

namespace {

// Keeps bits 0..7 only, with no range check: 300 becomes 44 and -1 becomes 255.
uint8_t low_byte(int32_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

// The write's success is dropped, so a failed write also returns 0 and callers cannot tell it from
// success or from a rejected argument.
int32_t send(qdr615_handle port, uint8_t code, uint8_t param1 = 0, uint8_t param2 = 0) {
    send_command(port, code, param1, param2);
    return 0;
}

// Picks one of two codes by a 1/0 switch; anything else sends nothing.
int32_t send_switch(qdr615_handle port, int32_t on, uint8_t on_code, uint8_t off_code) {
    // Only exactly 1 or 0 count: 2 or -1 send no frame.
    if (on == 1)
        return send(port, on_code);
    if (on == 0)
        return send(port, off_code);
    return 0;
}

}  // namespace

int32_t qdr615_cmd_beep(qdr615_handle port) {
    return send(port, TX_COMMAND_BEEP);
}

int32_t qdr615_cmd_keybeep(qdr615_handle port) {
    return send(port, TX_COMMAND_KEYBEEP);
}

int32_t qdr615_cmd_reset(qdr615_handle port) {
    return send(port, TX_COMMAND_RESET);
}

int32_t qdr615_cmd_req_settings(qdr615_handle port) {
    return send(port, TX_COMMAND_READ_SCOPE_SETTINGS);
}

int32_t qdr615_cmd_hold(qdr615_handle port, int32_t on) {
    return send_switch(port, on, TX_COMMAND_HOLD_ON, TX_COMMAND_HOLD_OFF);
}

int32_t qdr615_cmd_autorange(qdr615_handle port, int32_t on) {
    return send_switch(port, on, TX_COMMAND_AUTORANGE_ON, TX_COMMAND_AUTORANGE_OFF);
}

// Mode 1, 2 or 3 picks channel 1 only, channel 2 only or both; 0 and every other value send
// nothing.
int32_t qdr615_cmd_channel_mode(qdr615_handle port, int32_t mode) {
    switch (mode) {
        case 1:
            return send(port, TX_COMMAND_ONLY_CH1);
        case 2:
            return send(port, TX_COMMAND_ONLY_CH2);
        case 3:
            return send(port, TX_COMMAND_DUAL_CH);
        default:
            return 0;
    }
}

// Edge 1 is rising and 2 is falling, the same numbering that decode_echo and decode_settings write
// into trigger_edge.
int32_t qdr615_cmd_trigger_edge(qdr615_handle port, int32_t edge) {
    switch (edge) {
        case 1:
            return send(port, TX_COMMAND_RISING_TRIG_SLOPE);
        case 2:
            return send(port, TX_COMMAND_FALLING_TRIG_SLOPE);
        default:
            return 0;
    }
}

int32_t qdr615_cmd_trigger_limits(qdr615_handle port, int32_t lower, int32_t upper) {
    // Both limits are cut to one byte each and go out in one frame, with lower as parameter 1.
    return send(port, TX_COMMAND_WRITE_TRIG_LIMITS, low_byte(lower), low_byte(upper));
}

int32_t qdr615_cmd_trigger_mode(qdr615_handle port, uint32_t mode) {
    // The parameter is unsigned, so a negative mode passed in arrives as a large value and is
    // rejected here.
    if (mode > 3)
        return 0;
    // Relies on the four trigger-mode codes being consecutive from NORMAL: modes 0..3 give codes
    // 31..34, so mode 2 sends ONCE (33).
    return send(port, static_cast<uint8_t>(TX_COMMAND_NORMAL_TRIGGER_MODE + mode));
}

int32_t qdr615_cmd_trigger_chan(qdr615_handle port, int32_t channel_bits) {
    // Bit 1 is tested first: channel_bits 3 sends only the channel 1 frame, 2 sends channel 2, and
    // 4 or 0 sends nothing.
    if (channel_bits & 1)
        return send(port, TX_COMMAND_TRIG_ON_CH1);
    if (channel_bits & 2)
        return send(port, TX_COMMAND_TRIG_ON_CH2);
    return 0;
}

int32_t qdr615_cmd_input_coupling(qdr615_handle port, int32_t channel, int32_t coupling) {
    // The channel is checked before the coupling; coupling 1 is AC and 2 is DC.
    if (channel != 1 && channel != 2)
        return 0;
    const bool first = channel == 1;
    switch (coupling) {
        case 1:
            return send(port, first ? TX_COMMAND_AC_CH1 : TX_COMMAND_AC_CH2);
        case 2:
            return send(port, first ? TX_COMMAND_DC_CH1 : TX_COMMAND_DC_CH2);
        default:
            return 0;
    }
}

int32_t qdr615_cmd_probe_mode(qdr615_handle port, int32_t channel, int32_t factor) {
    if (channel != 1 && channel != 2)
        return 0;
    const bool first = channel == 1;
    // factor is the probe ratio itself, 1 or 10, not an index; 2 or 0 send nothing.
    switch (factor) {
        case 1:
            return send(port, first ? TX_COMMAND_PROBE_X1_CH1 : TX_COMMAND_PROBE_X1_CH2);
        case 10:
            return send(port, first ? TX_COMMAND_PROBE_X10_CH1 : TX_COMMAND_PROBE_X10_CH2);
        default:
            return 0;
    }
}

int32_t qdr615_cmd_y_pos(qdr615_handle port, int32_t channel, int32_t position) {
    switch (channel) {
        case 1:
            // Only parameter 1 carries the position; parameter 2 stays 0.
            return send(port, TX_COMMAND_SET_YPOS_CH1, low_byte(position));
        case 2:
            return send(port, TX_COMMAND_SET_YPOS_CH2, low_byte(position));
        default:
            return 0;
    }
}

int32_t qdr615_cmd_volt_div(qdr615_handle port, int32_t channel_mask, int32_t index) {
    // Mask 3 sends two frames, channel 1's first.
    if (channel_mask & 1)
        send(port, TX_COMMAND_SET_VOLT_DIV_CH1, low_byte(index));
    // Each bit is tested independently, so bit 2 also sends after bit 1 has. Bits above 2 are
    // ignored, and mask 0 sends nothing.
    if (channel_mask & 2)
        send(port, TX_COMMAND_SET_VOLT_DIV_CH2, low_byte(index));
    return 0;
}

int32_t qdr615_cmd_timebase(qdr615_handle port, int32_t index) {
    return send(port, TX_COMMAND_SET_TIMEBASE, low_byte(index));
}

int32_t qdr615_cmd_gnd(qdr615_handle port, int32_t channel, int32_t on) {
    // Every value but 1 means off.
    switch (channel) {
        case 1:
            // A channel other than 1 or 2 sends nothing, whatever on is.
            return send(port, on == 1 ? TX_COMMAND_REF_GND_CH1 : TX_COMMAND_CLEAR_GND_CH1);
        case 2:
            return send(port, on == 1 ? TX_COMMAND_REF_GND_CH2 : TX_COMMAND_CLEAR_GND_CH2);
        default:
            return 0;
    }
}

int32_t QDR615_STDCALL qdr615_cmd_trigger_level(qdr615_handle port, int32_t level) {
    // The level is cut to its low byte: 256 sends 0.
    return send(port, TX_COMMAND_SET_TRIG_LEVEL, low_byte(level));
}
