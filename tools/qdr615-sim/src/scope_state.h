// Everything the scope knows about its own settings, and the settings frame
// that reports them.
#pragma once

#include <array>
#include <cstdint>

#include "protocol.h"

namespace qdr615sim {

enum class TriggerMode : uint8_t { kNormal = 0, kRun = 1, kOnce = 2, kRoll = 3 };

struct ChannelSettings {
    bool on = true;
    uint8_t volt_div = 4;  // step index, 4 = 1 V/div
    bool probe_x10 = false;
    uint8_t y_pos = 128;  // zero line, screen counts
    bool dc = true;       // coupling: DC, else AC
    bool ground = false;  // input switched to ground

    bool operator==(const ChannelSettings &) const = default;
};

struct ScopeState {
    std::array<ChannelSettings, 2> channel{};  // channel 1 is channel[0]
    uint8_t timebase = 14;                     // step index, 14 = 1 ms/div
    bool hold = false;
    bool autorange = false;
    TriggerMode trigger_mode = TriggerMode::kRun;
    bool falling_edge = false;
    uint8_t trigger_channel = 1;  // 1 or 2
    uint8_t trigger_level = 128;
    uint8_t trigger_lower_limit = 0;
    uint8_t trigger_upper_limit = 255;
    // Bit 4 of the trigger byte: reported, never changed by a command.
    bool trigger_bit4 = false;

    bool operator==(const ScopeState &) const = default;
};

using SettingsFrame = std::array<uint8_t, kSettingsLength>;

// The 29-byte settings frame (code 47) for the state. Bytes the PC does not
// interpret, checksum and end byte included, are 0.
SettingsFrame settings_frame(const ScopeState &state);

// Byte 2 of a sample frame (probe and channel-on bits), also byte 10 of the
// settings frame without its hold bit.
uint8_t channel_flags(const ScopeState &state);

}  // namespace qdr615sim
