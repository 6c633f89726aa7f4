/*
 * Turns one command frame into a scope state change and its reply: apply_command reads the code
 * from byte 1 and a value from byte 2, passes echoed codes to apply_setting, and answers with an
 * echo, the settings frame or nothing. The returned rearm_once flag is left to the caller to act
 * on.
 */
#include "command_handler.h"

namespace qdr615sim {
namespace {

// Applies a code 0..40; codes without a setting (reset, beep, keybeep,
// bootloader, memory test, dB reference, manual restart) change nothing.
void apply_setting(ScopeState &s, uint8_t code, uint8_t value) {
    // References, so each case writes straight into the caller's ScopeState; settings no case
    // names stay as they were.
    ChannelSettings &ch1 = s.channel[0];
    ChannelSettings &ch2 = s.channel[1];
    switch (code) {
        case kOnlyCh1:
            // The comma joins two assignments, so each channel choice sets both on flags and no
            // earlier combination survives.
            ch1.on = true, ch2.on = false;
            break;
        case kOnlyCh2:
            ch1.on = false, ch2.on = true;
            break;
        case kDualCh:
            ch1.on = true, ch2.on = true;
            break;
        case kAcCh1:
            ch1.dc = false;
            break;
        case kDcCh1:
            ch1.dc = true;
            break;
        case kRefGndCh1:
            ch1.ground = true;
            break;
        case kClearGndCh1:
            ch1.ground = false;
            break;
        case kProbeX1Ch1:
            ch1.probe_x10 = false;
            break;
        case kProbeX10Ch1:
            ch1.probe_x10 = true;
            break;
        case kAcCh2:
            ch2.dc = false;
            break;
        case kDcCh2:
            ch2.dc = true;
            break;
        case kRefGndCh2:
            ch2.ground = true;
            break;
        case kClearGndCh2:
            ch2.ground = false;
            break;
        case kProbeX1Ch2:
            ch2.probe_x10 = false;
            break;
        case kProbeX10Ch2:
            ch2.probe_x10 = true;
            break;
        case kAutorangeOn:
            s.autorange = true;
            break;
        case kAutorangeOff:
            s.autorange = false;
            break;
        case kHoldOn:
            s.hold = true;
            break;
        case kHoldOff:
            s.hold = false;
            break;
        case kTrigOnCh1:
            s.trigger_channel = 1;
            break;
        case kTrigOnCh2:
            s.trigger_channel = 2;
            break;
        case kRisingSlope:
            s.falling_edge = false;
            break;
        case kFallingSlope:
            s.falling_edge = true;
            break;
        case kNormalMode:
            s.trigger_mode = TriggerMode::kNormal;
            break;
        case kRunMode:
            s.trigger_mode = TriggerMode::kRun;
            break;
        case kOnceMode:
            s.trigger_mode = TriggerMode::kOnce;
            break;
        case kRollMode:
            s.trigger_mode = TriggerMode::kRoll;
            break;
        // Only the six setter codes from here on use value, stored as received with no range check
        // here.
        case kSetTimebase:
            s.timebase = value;
            break;
        case kSetVoltDivCh1:
            ch1.volt_div = value;
            break;
        case kSetVoltDivCh2:
            ch2.volt_div = value;
            break;
        case kSetYPosCh1:
            ch1.y_pos = value;
            break;
        case kSetYPosCh2:
            ch2.y_pos = value;
            break;
        case kSetTrigLevel:
            s.trigger_level = value;
            break;
        default:
            break;
    }
}

}  // namespace

CommandOutcome apply_command(ScopeState &state, const CommandFrame &frame) {
    const uint8_t code = frame[1];
    const uint8_t param1 = frame[2];
    CommandOutcome out;
    if (code <= kLastEchoedCode) {
        apply_setting(state, code, param1);
        // The echo repeats the code; from kFirstValueCode up it also carries the received value,
        // below it a zero, and its other parameter is always zero.
        const auto echo = make_frame(code, code >= kFirstValueCode ? param1 : 0, 0);
        out.reply.assign(echo.begin(), echo.end());
        // Only manual restart and choosing once mode ask for one more triggered trace; other
        // echoed codes leave the single shot as it is.
        out.rearm_once = code == kManualRestart || code == kOnceMode;
    } else if (code == kWriteTrigLimits) {
        // The two limits come from bytes 2 and 3 and are stored with no reply, so reply stays
        // empty.
        state.trigger_lower_limit = param1;
        state.trigger_upper_limit = frame[3];
    } else if (code == kReadSettings) {
        const auto settings = settings_frame(state);
        out.reply.assign(settings.begin(), settings.end());
    }
    // Any other code changes nothing and returns an empty reply with rearm_once false.
    return out;
}

}  // namespace qdr615sim
