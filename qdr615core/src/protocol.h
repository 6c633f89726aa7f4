// The scope protocol's vocabulary for both directions of the line: frame
// bytes, frame kinds and their lengths, the command codes and their names,
// and the size of the chunks the reader hands to the parser.
#pragma once

#include <cstdint>

namespace qdr615 {

// Every frame, sent or received, starts with this byte; a command frame ends
// with kFrameEnd.
inline constexpr uint8_t kFrameStart = 0x0F;
inline constexpr uint8_t kFrameEnd = 0x04;

// A command frame: start, code, parameter 1, parameter 2, checksum, end.
inline constexpr uint32_t kCommandFrameLength = 6;

#define QDR615_COMMAND_CODES(X)       \
    X(TX_COMMAND_RESET)               \
    X(TX_COMMAND_BOOTLOADER)          \
    X(TX_COMMAND_BEEP)                \
    X(TX_COMMAND_KEYBEEP)             \
    X(TX_COMMAND_EXT_MEM_TEST)        \
    X(TX_COMMAND_ONLY_CH1)            \
    X(TX_COMMAND_ONLY_CH2)            \
    X(TX_COMMAND_DUAL_CH)             \
    X(TX_COMMAND_AC_CH1)              \
    X(TX_COMMAND_DC_CH1)              \
    X(TX_COMMAND_REF_GND_CH1)         \
    X(TX_COMMAND_CLEAR_GND_CH1)       \
    X(TX_COMMAND_dB_REF_CH1)          \
    X(TX_COMMAND_PROBE_X1_CH1)        \
    X(TX_COMMAND_PROBE_X10_CH1)       \
    X(TX_COMMAND_AC_CH2)              \
    X(TX_COMMAND_DC_CH2)              \
    X(TX_COMMAND_REF_GND_CH2)         \
    X(TX_COMMAND_CLEAR_GND_CH2)       \
    X(TX_COMMAND_dB_REF_CH2)          \
    X(TX_COMMAND_PROBE_X1_CH2)        \
    X(TX_COMMAND_PROBE_X10_CH2)       \
    X(TX_COMMAND_AUTORANGE_ON)        \
    X(TX_COMMAND_AUTORANGE_OFF)       \
    X(TX_COMMAND_HOLD_ON)             \
    X(TX_COMMAND_HOLD_OFF)            \
    X(TX_COMMAND_MANUAL_RESTART)      \
    X(TX_COMMAND_TRIG_ON_CH1)         \
    X(TX_COMMAND_TRIG_ON_CH2)         \
    X(TX_COMMAND_RISING_TRIG_SLOPE)   \
    X(TX_COMMAND_FALLING_TRIG_SLOPE)  \
    X(TX_COMMAND_NORMAL_TRIGGER_MODE) \
    X(TX_COMMAND_RUN_TRIGGER_MODE)    \
    X(TX_COMMAND_ONCE_TRIGGER_MODE)   \
    X(TX_COMMAND_ROLL_TRIGGER_MODE)   \
    X(TX_COMMAND_SET_TIMEBASE)        \
    X(TX_COMMAND_SET_VOLT_DIV_CH1)    \
    X(TX_COMMAND_SET_VOLT_DIV_CH2)    \
    X(TX_COMMAND_SET_YPOS_CH1)        \
    X(TX_COMMAND_SET_YPOS_CH2)        \
    X(TX_COMMAND_SET_TRIG_LEVEL)      \
    X(TX_COMMAND_READ_YPOS_CAL_CH1)   \
    X(TX_COMMAND_READ_YPOS_CAL_CH2)   \
    X(TX_COMMAND_WRITE_YPOS_CAL_CH1)  \
    X(TX_COMMAND_WRITE_YPOS_CAL_CH2)  \
    X(TX_COMMAND_READ_TRIG_LIMITS)    \
    X(TX_COMMAND_WRITE_TRIG_LIMITS)   \
    X(TX_COMMAND_READ_SCOPE_SETTINGS) \
    X(TX_COMMAND_READ_SAMPLE)         \
    X(TX_COMMAND_READ_SAMPLE_BUFFER)

// The command codes 0..49, in the order of the list above.
enum command_code : uint8_t {
#define QDR615_COMMAND_ENUM(name) name,
    QDR615_COMMAND_CODES(QDR615_COMMAND_ENUM)
#undef QDR615_COMMAND_ENUM
        kCommandCount
};

static_assert(TX_COMMAND_SET_TIMEBASE == 0x23 && TX_COMMAND_READ_SCOPE_SETTINGS == 0x2F);
static_assert(kCommandCount == 50);

// The names of the codes, indexed by code; only the debug trace uses them.
inline constexpr const char *kCommandNames[kCommandCount] = {
#define QDR615_COMMAND_NAME(name) #name,
    QDR615_COMMAND_CODES(QDR615_COMMAND_NAME)
#undef QDR615_COMMAND_NAME
};

// The name of a command code 0..49, or "UNKNOWN" beyond.
constexpr const char *command_name(uint32_t code) {
    return code < kCommandCount ? kCommandNames[code] : "UNKNOWN";
}

// Received frames. The byte after the start byte is a command code that
// alone tells the kind: settings and sample frames carry the codes below,
// every code up to kLastEchoCode is the echo of that command, and any other
// code starts no frame.
inline constexpr uint8_t kSettingsCode = TX_COMMAND_READ_SCOPE_SETTINGS;
inline constexpr uint8_t kSamplesCode = TX_COMMAND_READ_SAMPLE_BUFFER;
inline constexpr uint8_t kLastEchoCode = TX_COMMAND_SET_TRIG_LEVEL;
static_assert(kSettingsCode == 0x2F && kSamplesCode == 0x31 && kLastEchoCode == 40);

// Bytes the parser needs to tell a frame's kind and length.
inline constexpr uint32_t kHeaderLength = 6;

inline constexpr uint32_t kEchoLength = 6;
inline constexpr uint32_t kSettingsLength = 29;
inline constexpr uint32_t kTraceBytes = 768;  // 256 triplets of one channel
inline constexpr uint32_t kSamplesOffset = 5;

// Channel flags of a sample frame's byte 2 (also byte 10 of a settings frame).
inline constexpr uint8_t kProbe1x10 = 0x01;
inline constexpr uint8_t kProbe2x10 = 0x02;
inline constexpr uint8_t kChannel1On = 0x04;
inline constexpr uint8_t kChannel2On = 0x08;

// Where a sample frame keeps its channel flags.
inline constexpr uint32_t kSampleFlagsByte = 2;

// Where a settings frame keeps each setting.
inline constexpr uint32_t kSettingsVoltDiv1 = 3;
inline constexpr uint32_t kSettingsVoltDiv2 = 4;
inline constexpr uint32_t kSettingsInput1 = 5;  // input flags, below
inline constexpr uint32_t kSettingsInput2 = 7;
inline constexpr uint32_t kSettingsTimebase = 9;
inline constexpr uint32_t kSettingsChannels = 10;  // channel flags, above, and kHoldOn
inline constexpr uint32_t kSettingsYPos1 = 12;
inline constexpr uint32_t kSettingsYPos2 = 14;
inline constexpr uint32_t kSettingsTriggerLevel = 16;
inline constexpr uint32_t kSettingsTriggerLower = 17;
inline constexpr uint32_t kSettingsTriggerUpper = 18;
inline constexpr uint32_t kSettingsTriggerMode = 19;
inline constexpr uint32_t kSettingsTrigger = 21;  // trigger flags, below
static_assert(kSettingsTrigger < kSettingsLength);

// A channel's input flags (settings bytes 5 and 7): DC coupling, grounded.
inline constexpr uint8_t kInputDc = 0x40;
inline constexpr uint8_t kInputGrounded = 0x80;

// Hold, beside the channel flags of settings byte 10.
inline constexpr uint8_t kHoldOn = 0x80;

// Trigger flags (settings byte 21): falling edge, the bit kept as trigger_bit4, channel 2.
inline constexpr uint8_t kTriggerFalling = 0x08;
inline constexpr uint8_t kTriggerBit4 = 0x10;
inline constexpr uint8_t kTriggerOnCh2 = 0x80;

// Total length of a sample frame announced by its channel flags: 7, 775 or 1543.
constexpr uint32_t sample_frame_length(uint8_t flags) {
    const uint32_t channels = ((flags & kChannel1On) ? 1u : 0u) + ((flags & kChannel2On) ? 1u : 0u);
    return 7u + kTraceBytes * channels;
}

// Most bytes the reader hands to rx_append at once.
inline constexpr uint32_t kReaderChunk = 512;

// Room the parser's overflow guard keeps free before it takes a chunk.
inline constexpr uint32_t kOverflowReserve = 512;

// The guard looks at the bytes held, not at the chunk: that is enough only
// while every chunk fits the room it keeps.
static_assert(kReaderChunk <= kOverflowReserve);

}  // namespace qdr615
