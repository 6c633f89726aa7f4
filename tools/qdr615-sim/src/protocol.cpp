/*
 * Names command codes for the log, computes the frame checksum, builds command-shaped frames and
 * gives the length of a sample frame. Each function is a pure calculation over its arguments and
 * the constants of protocol.h.
 */
#include "protocol.h"

namespace qdr615sim {
namespace {

// Indexed by code, so entry n names code n and the order must follow the Code values; for example,
// index 35 is TX_COMMAND_SET_TIMEBASE for kSetTimebase = 35.
constexpr std::array<std::string_view, 50> kNames = {
    "TX_COMMAND_RESET",
    "TX_COMMAND_BOOTLOADER",
    "TX_COMMAND_BEEP",
    "TX_COMMAND_KEYBEEP",
    "TX_COMMAND_EXT_MEM_TEST",
    "TX_COMMAND_ONLY_CH1",
    "TX_COMMAND_ONLY_CH2",
    "TX_COMMAND_DUAL_CH",
    "TX_COMMAND_AC_CH1",
    "TX_COMMAND_DC_CH1",
    "TX_COMMAND_REF_GND_CH1",
    "TX_COMMAND_CLEAR_GND_CH1",
    "TX_COMMAND_dB_REF_CH1",
    "TX_COMMAND_PROBE_X1_CH1",
    "TX_COMMAND_PROBE_X10_CH1",
    "TX_COMMAND_AC_CH2",
    "TX_COMMAND_DC_CH2",
    "TX_COMMAND_REF_GND_CH2",
    "TX_COMMAND_CLEAR_GND_CH2",
    "TX_COMMAND_dB_REF_CH2",
    "TX_COMMAND_PROBE_X1_CH2",
    "TX_COMMAND_PROBE_X10_CH2",
    "TX_COMMAND_AUTORANGE_ON",
    "TX_COMMAND_AUTORANGE_OFF",
    "TX_COMMAND_HOLD_ON",
    "TX_COMMAND_HOLD_OFF",
    "TX_COMMAND_MANUAL_RESTART",
    "TX_COMMAND_TRIG_ON_CH1",
    "TX_COMMAND_TRIG_ON_CH2",
    "TX_COMMAND_RISING_TRIG_SLOPE",
    "TX_COMMAND_FALLING_TRIG_SLOPE",
    "TX_COMMAND_NORMAL_TRIGGER_MODE",
    "TX_COMMAND_RUN_TRIGGER_MODE",
    "TX_COMMAND_ONCE_TRIGGER_MODE",
    "TX_COMMAND_ROLL_TRIGGER_MODE",
    "TX_COMMAND_SET_TIMEBASE",
    "TX_COMMAND_SET_VOLT_DIV_CH1",
    "TX_COMMAND_SET_VOLT_DIV_CH2",
    "TX_COMMAND_SET_YPOS_CH1",
    "TX_COMMAND_SET_YPOS_CH2",
    "TX_COMMAND_SET_TRIG_LEVEL",
    "TX_COMMAND_READ_YPOS_CAL_CH1",
    "TX_COMMAND_READ_YPOS_CAL_CH2",
    "TX_COMMAND_WRITE_YPOS_CAL_CH1",
    "TX_COMMAND_WRITE_YPOS_CAL_CH2",
    "TX_COMMAND_READ_TRIG_LIMITS",
    "TX_COMMAND_WRITE_TRIG_LIMITS",
    "TX_COMMAND_READ_SCOPE_SETTINGS",
    "TX_COMMAND_READ_SAMPLE",
    "TX_COMMAND_READ_SAMPLE_BUFFER",
};

}  // namespace

std::string_view code_name(uint8_t code) {
    // Codes 50 and above have no entry.
    return code < kNames.size() ? kNames[code] : std::string_view("unknown");
}

uint8_t checksum(std::span<const uint8_t> bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    // Example: 0F 23 05 00 sum to 0x37, so the checksum is 0x100 - 0x37 = 0xC9. A sum whose low
    // byte is 0 gives 0x100, which the cast turns into 0.
    return static_cast<uint8_t>(0x100u - (sum & 0xFFu));
}

CommandFrame make_frame(uint8_t code, uint8_t param1, uint8_t param2) {
    CommandFrame frame{kFrameStart, code, param1, param2, 0, kFrameEnd};
    // The checksum covers the start byte, the code and both parameters.
    frame[4] = checksum(std::span(frame).first(4));
    return frame;
}

size_t sample_frame_length(bool ch1_on, bool ch2_on) {
    const size_t channels = (ch1_on ? 1 : 0) + (ch2_on ? 1 : 0);
    // One channel gives 7 + 768 = 775 bytes, both give 1543, and neither gives just 7.
    return 7 + kSamplesPerChannel * kTripletBytes * channels;
}

}  // namespace qdr615sim
