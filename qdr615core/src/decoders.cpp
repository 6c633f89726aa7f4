/*
 * Copies a frame held in device->stream.data into the device's mirrored settings and traces.
 * decode_settings reads a full settings frame, decode_samples reads the channel flags and up to
 * two 256-sample traces, and decode_echo updates the one field a command's echo sets, then traces
 * it. The decoders read fixed offsets with no length check, so the caller must have a complete
 * frame of the matching kind in the buffer before calling. Each field is written by its own
 * relaxed atomic store, so a concurrent reader sees each field whole but may see some fields of a
 * frame updated and others not yet.
 */
#include "decoders.h"

#include <atomic>
#include <cstdint>

#include "debug_trace.h"
#include "protocol.h"

namespace qdr615 {

namespace {

// Mirrored fields may be read by other threads at any time (relaxed loads),
// so every write is a relaxed atomic store: whole per field, never a race.
template <typename T>
void store(T &field, T value) {
    // std::atomic_ref requires the field to meet atomic_ref<T>::required_alignment. The relaxed
    // store makes only this one field indivisible and orders nothing around it.
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

void store_flag(int32_t &field, uint8_t byte, uint8_t bit) {
    store<int32_t>(field, (byte & bit) ? 1 : 0);
}

// A set bit gives 10 and a clear bit gives 1: the probe ratio itself, as qdr615_cmd_probe_mode
// takes it.
void store_probe(int32_t &field, uint8_t byte, uint8_t bit) {
    store<int32_t>(field, (byte & bit) ? 10 : 1);
}

// Input flags of a settings frame.
void store_input_flags(channel_state &channel, uint8_t flags) {
    // 2 for DC and 1 for AC, the coupling numbering used by qdr615_cmd_input_coupling and
    // decode_echo.
    store<int32_t>(channel.coupling, (flags & kInputDc) ? 2 : 1);
    store_flag(channel.ground, flags, kInputGrounded);
}

// Channel flags shared by settings byte 10 and sample byte 2.
void store_channel_flags(scope_device *device, uint8_t flags) {
    store_probe(device->channel[0].probe, flags, kProbe1x10);
    store_probe(device->channel[1].probe, flags, kProbe2x10);
    store_flag(device->channel[0].enabled, flags, kChannel1On);
    store_flag(device->channel[1].enabled, flags, kChannel2On);
}

// One channel's 256 triplets (sample, low, high), stride bytes apart.
void store_trace(channel_state &channel, const uint8_t *triplet, uint32_t stride) {
    // These start values are replaced by any byte, so after the loop low is the smallest
    // triplet[1] and high the largest triplet[2] of all 256.
    uint8_t low = 255;
    uint8_t high = 0;
    for (uint32_t i = 0; i < 256; ++i, triplet += stride) {
        store(channel.samples[i], triplet[0]);
        if (triplet[1] < low)
            low = triplet[1];
        if (triplet[2] > high)
            high = triplet[2];
    }
    // The extremes are stored once, after the loop, so a reader sees the new samples with the
    // previous extremes until this point.
    store(channel.trace_min, low);
    store(channel.trace_max, high);
}

}  // namespace

void decode_settings(scope_device *device) {
    const uint8_t *f = device->stream.data;
    channel_state &ch1 = device->channel[0];
    channel_state &ch2 = device->channel[1];

    store(ch1.volt_div, f[kSettingsVoltDiv1]);
    store(ch2.volt_div, f[kSettingsVoltDiv2]);
    store_input_flags(ch1, f[kSettingsInput1]);
    store_input_flags(ch2, f[kSettingsInput2]);
    store<int32_t>(device->timebase, f[kSettingsTimebase]);
    store_channel_flags(device, f[kSettingsChannels]);
    // Hold is a bit of the same channel byte.
    store_flag(device->hold, f[kSettingsChannels], kHoldOn);
    store(ch1.y_pos, f[kSettingsYPos1]);
    store(ch2.y_pos, f[kSettingsYPos2]);
    store(device->trigger_level, f[kSettingsTriggerLevel]);
    store(device->trigger_lower_limit, f[kSettingsTriggerLower]);
    store(device->trigger_upper_limit, f[kSettingsTriggerUpper]);
    store<int32_t>(device->trigger_mode, f[kSettingsTriggerMode]);
    const uint8_t trigger = f[kSettingsTrigger];
    // A clear bit means rising (1) and a set bit means falling (2); the trigger channel below uses
    // 1 and 2 the same way.
    store<int32_t>(device->trigger_edge, (trigger & kTriggerFalling) ? 2 : 1);
    store_flag(device->trigger_bit4, trigger, kTriggerBit4);
    store<int32_t>(device->trigger_channel, (trigger & kTriggerOnCh2) ? 2 : 1);
}

void decode_samples(scope_device *device) {
    const uint8_t *f = device->stream.data;
    const uint8_t flags = f[kSampleFlagsByte];
    // Sample frames also refresh the probe and enable fields, so those fields follow every sample
    // frame, not just settings frames.
    store_channel_flags(device, flags);

    const bool on1 = (flags & kChannel1On) != 0;
    const bool on2 = (flags & kChannel2On) != 0;
    // Each sample group holds channel 1's triplet, then channel 2's, for the
    // channels that are on.
    const uint32_t stride = 3u * ((on1 ? 1u : 0u) + (on2 ? 1u : 0u));
    // With both channels on, stride is 6, channel 1 starts at first and channel 2 at first + 3.
    // With only channel 2 on, stride is 3 and its triplets start at first. With both off, stride
    // is 0, but no trace is read.
    const uint8_t *first = f + kSamplesOffset;
    if (on1) {
        store_trace(device->channel[0], first, stride);
    } else {
        // An off channel gets min 255 above max 0, the values store_trace starts from; its samples
        // keep their previous contents.
        store<uint8_t>(device->channel[0].trace_min, 255);
        store<uint8_t>(device->channel[0].trace_max, 0);
    }
    if (on2) {
        store_trace(device->channel[1], first + (on1 ? 3 : 0), stride);
    } else {
        store<uint8_t>(device->channel[1].trace_min, 255);
        store<uint8_t>(device->channel[1].trace_max, 0);
    }
}

void decode_echo(scope_device *device) {
    const uint8_t *f = device->stream.data;
    // An echo's byte 1 is the command code and byte 2 is its first parameter.
    const uint8_t code = f[1];
    const uint8_t value = f[2];
    channel_state &ch1 = device->channel[0];
    channel_state &ch2 = device->channel[1];

    switch (code) {
        case TX_COMMAND_ONLY_CH1:
            store<int32_t>(ch1.enabled, 1);
            store<int32_t>(ch2.enabled, 0);
            break;
        case TX_COMMAND_ONLY_CH2:
            store<int32_t>(ch1.enabled, 0);
            store<int32_t>(ch2.enabled, 1);
            break;
        case TX_COMMAND_DUAL_CH:
            store<int32_t>(ch1.enabled, 1);
            store<int32_t>(ch2.enabled, 1);
            break;
        case TX_COMMAND_AC_CH1:
            store<int32_t>(ch1.coupling, 1);
            break;
        case TX_COMMAND_DC_CH1:
            store<int32_t>(ch1.coupling, 2);
            break;
        case TX_COMMAND_REF_GND_CH1:
            store<int32_t>(ch1.ground, 1);
            break;
        case TX_COMMAND_CLEAR_GND_CH1:
            store<int32_t>(ch1.ground, 0);
            break;
        case TX_COMMAND_PROBE_X1_CH1:
            store<int32_t>(ch1.probe, 1);
            break;
        case TX_COMMAND_PROBE_X10_CH1:
            store<int32_t>(ch1.probe, 10);
            break;
        case TX_COMMAND_AC_CH2:
            store<int32_t>(ch2.coupling, 1);
            break;
        case TX_COMMAND_DC_CH2:
            store<int32_t>(ch2.coupling, 2);
            break;
        case TX_COMMAND_REF_GND_CH2:
            store<int32_t>(ch2.ground, 1);
            break;
        case TX_COMMAND_CLEAR_GND_CH2:
            store<int32_t>(ch2.ground, 0);
            break;
        case TX_COMMAND_PROBE_X1_CH2:
            store<int32_t>(ch2.probe, 1);
            break;
        case TX_COMMAND_PROBE_X10_CH2:
            store<int32_t>(ch2.probe, 10);
            break;
        case TX_COMMAND_AUTORANGE_ON:
            store<int32_t>(device->autorange, 1);
            break;
        case TX_COMMAND_AUTORANGE_OFF:
            store<int32_t>(device->autorange, 0);
            break;
        case TX_COMMAND_HOLD_ON:
            store<int32_t>(device->hold, 1);
            break;
        case TX_COMMAND_HOLD_OFF:
            store<int32_t>(device->hold, 0);
            break;
        case TX_COMMAND_TRIG_ON_CH1:
            store<int32_t>(device->trigger_channel, 1);
            break;
        case TX_COMMAND_TRIG_ON_CH2:
            store<int32_t>(device->trigger_channel, 2);
            break;
        case TX_COMMAND_RISING_TRIG_SLOPE:
            store<int32_t>(device->trigger_edge, 1);
            break;
        case TX_COMMAND_FALLING_TRIG_SLOPE:
            store<int32_t>(device->trigger_edge, 2);
            break;
        // Modes 0..3 follow the code order NORMAL, RUN, ONCE, ROLL, the same offset
        // qdr615_cmd_trigger_mode adds.
        case TX_COMMAND_NORMAL_TRIGGER_MODE:
            store<int32_t>(device->trigger_mode, 0);
            break;
        case TX_COMMAND_RUN_TRIGGER_MODE:
            store<int32_t>(device->trigger_mode, 1);
            break;
        case TX_COMMAND_ONCE_TRIGGER_MODE:
            store<int32_t>(device->trigger_mode, 2);
            break;
        case TX_COMMAND_ROLL_TRIGGER_MODE:
            store<int32_t>(device->trigger_mode, 3);
            break;
        case TX_COMMAND_SET_TIMEBASE:
            store<int32_t>(device->timebase, value);
            break;
        case TX_COMMAND_SET_VOLT_DIV_CH1:
            store(ch1.volt_div, value);
            break;
        case TX_COMMAND_SET_VOLT_DIV_CH2:
            store(ch2.volt_div, value);
            break;
        case TX_COMMAND_SET_YPOS_CH1:
            store(ch1.y_pos, value);
            break;
        case TX_COMMAND_SET_YPOS_CH2:
            store(ch2.y_pos, value);
            break;
        case TX_COMMAND_SET_TRIG_LEVEL:
            store(device->trigger_level, value);
            break;
        default:
            break;  // reset, beeps, memory test, dB references, restart: no setting
    }
    // Every echo is traced, including codes the switch ignores; a code of 50 or more is traced as
    // UNKNOWN.
    debug_trace(kTraceReceived, command_name(code));
}

}  // namespace qdr615
