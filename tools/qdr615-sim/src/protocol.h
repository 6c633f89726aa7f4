// The scope's side of the wire: frame constants, command codes and their
// names, the checksum, and the frames the scope sends back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qdr615sim {

inline constexpr uint8_t kFrameStart = 0x0F;
inline constexpr uint8_t kFrameEnd = 0x04;
inline constexpr size_t kCommandLength = 6;
inline constexpr size_t kEchoLength = 6;
inline constexpr size_t kSettingsLength = 29;
inline constexpr size_t kTripletBytes = 3;
inline constexpr size_t kSamplesPerChannel = 256;

enum Code : uint8_t {
    kReset = 0,
    kOnlyCh1 = 5,
    kOnlyCh2 = 6,
    kDualCh = 7,
    kAcCh1 = 8,
    kDcCh1 = 9,
    kRefGndCh1 = 10,
    kClearGndCh1 = 11,
    kProbeX1Ch1 = 13,
    kProbeX10Ch1 = 14,
    kAcCh2 = 15,
    kDcCh2 = 16,
    kRefGndCh2 = 17,
    kClearGndCh2 = 18,
    kProbeX1Ch2 = 20,
    kProbeX10Ch2 = 21,
    kAutorangeOn = 22,
    kAutorangeOff = 23,
    kHoldOn = 24,
    kHoldOff = 25,
    kManualRestart = 26,
    kTrigOnCh1 = 27,
    kTrigOnCh2 = 28,
    kRisingSlope = 29,
    kFallingSlope = 30,
    kNormalMode = 31,
    kRunMode = 32,
    kOnceMode = 33,
    kRollMode = 34,
    kSetTimebase = 35,
    kSetVoltDivCh1 = 36,
    kSetVoltDivCh2 = 37,
    kSetYPosCh1 = 38,
    kSetYPosCh2 = 39,
    kSetTrigLevel = 40,
    kWriteTrigLimits = 46,
    kReadSettings = 47,
    kSampleBuffer = 49,
};

inline constexpr uint8_t kLastEchoedCode = kSetTrigLevel;
inline constexpr uint8_t kFirstValueCode = kSetTimebase;  // echoes of 35..40 carry the value

// Protocol name of a code ("TX_COMMAND_SET_TIMEBASE"), or "unknown" above 49.
std::string_view code_name(uint8_t code);

// Low 8 bits of the negated byte sum: bytes plus checksum add up to 0 mod 256.
uint8_t checksum(std::span<const uint8_t> bytes);

using CommandFrame = std::array<uint8_t, kCommandLength>;

// 0F code p1 p2 checksum 04: what the PC sends, and the shape of an echo.
CommandFrame make_frame(uint8_t code, uint8_t param1, uint8_t param2);

// Sample frame length for the channel flags of byte 2: 7 + 768 per channel on.
size_t sample_frame_length(bool ch1_on, bool ch2_on);

}  // namespace qdr615sim
