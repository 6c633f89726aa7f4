/*
 * Packs a ScopeState into channel bit flags and the 29-byte settings reply. settings_frame builds
 * the reply from channel_flags and the per-channel input_flags.
 */
#include "scope_state.h"

namespace qdr615sim {
namespace {

uint8_t input_flags(const ChannelSettings &ch) {
    // dc sets 0x40 and ground sets 0x80; AC without ground gives 0.
    return static_cast<uint8_t>((ch.dc ? 0x40 : 0) | (ch.ground ? 0x80 : 0));
}

}  // namespace

uint8_t channel_flags(const ScopeState &state) {
    const ChannelSettings &ch1 = state.channel[0];
    const ChannelSettings &ch2 = state.channel[1];
    return static_cast<uint8_t>((ch1.probe_x10 ? 0x01 : 0) | (ch2.probe_x10 ? 0x02 : 0) |
                                (ch1.on ? 0x04 : 0) | (ch2.on ? 0x08 : 0));
}

SettingsFrame settings_frame(const ScopeState &state) {
    // Zero-initialised, so bytes not assigned below, such as 2, 6 and 8, stay 0.
    SettingsFrame f{};
    f[0] = kFrameStart;
    f[1] = kReadSettings;
    f[3] = state.channel[0].volt_div;
    f[4] = state.channel[1].volt_div;
    f[5] = input_flags(state.channel[0]);
    f[7] = input_flags(state.channel[1]);
    f[9] = state.timebase;
    // Hold takes the top bit of byte 10 beside the channel flags. Example: both channels on with
    // x1 probes and hold on gives 0x0C | 0x80 = 0x8C.
    f[10] = static_cast<uint8_t>(channel_flags(state) | (state.hold ? 0x80 : 0));
    f[12] = state.channel[0].y_pos;
    f[14] = state.channel[1].y_pos;
    f[16] = state.trigger_level;
    f[17] = state.trigger_lower_limit;
    f[18] = state.trigger_upper_limit;
    f[19] = static_cast<uint8_t>(state.trigger_mode);
    f[21] = static_cast<uint8_t>((state.falling_edge ? 0x08 : 0) | (state.trigger_bit4 ? 0x10 : 0) |
                                 (state.trigger_channel == 2 ? 0x80 : 0));
    return f;
}

}  // namespace qdr615sim
