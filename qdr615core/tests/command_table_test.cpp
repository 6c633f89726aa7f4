// The command table and the frame checksum: pure functions, the same on every
// platform.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "protocol.h"
#include "qdr615core.h"

using namespace qdr615;  // the library's internals under test

namespace {

// Each expected value is (sum of the bytes XOR 0xFF) + 1. Only the low eight bits are flipped, so
// higher bits of the sum stay and the result can exceed 0xFF. For example, 0x0F+0x2E+0x28+0xC8 =
// 0x12D; XOR 0xFF gives 0x1D2; plus one gives 0x1D3. Its low byte 0xD3 is the fifth byte of the
// limits 40 200 frame in commands_test.cpp.
TEST(Checksum, IsTheNegatedByteSumBeforeReduction) {
    struct checksum_case {
        std::vector<uint8_t> data;
        int32_t expected;
    };
    // The empty input gives 0x100, not zero, because the +1 comes after the flip. Four 0xFF bytes
    // sum to 0x3FC and give 0x303 + 1 = 0x304. The single byte 0x01 gives 0xFE + 1 = 0xFF.
    const checksum_case cases[] = {
        {{}, 0x100},
        {{0x0F, 0x2E, 0x3C, 0xC8}, 0x1BF},
        {{0x0F, 0x02, 0x00, 0x00}, 0xEF},
        {{0x0F, 0x2E, 0x28, 0xC8}, 0x1D3},
        {{0xFF, 0xFF, 0xFF, 0xFF}, static_cast<int32_t>((0x3FCu ^ 0xFFu) + 1)},
        {{0x01}, 0xFF},
    };
    for (const checksum_case &c : cases) {
        // The rows have no names, so a failure is labelled with its input bytes instead.
        SCOPED_TRACE(::testing::PrintToString(c.data));
        // The length is passed as uint32_t; every input here is at most four bytes long.
        EXPECT_EQ(qdr615_checksum(c.data.data(), static_cast<uint32_t>(c.data.size())), c.expected);
    }
}

// Codes and names come from one list in the library: a line moved or misspelt
// there shifts or breaks a row of this table, written independently.
TEST(CommandNames, CoverEveryCodeAndNothingBeyond) {
    // Each row pairs a code with the name the lookup must return for it.
    struct name_case {
        uint32_t code;
        const char *name;
    };
    // Codes 0 to 49 each expect a distinct name in order. Code 50, the first past the list, and
    // 0xFFFFFFFF, the largest unsigned value, both expect UNKNOWN, which covers the upper end of
    // the range.
    const name_case cases[] = {
        {0, "TX_COMMAND_RESET"},
        {1, "TX_COMMAND_BOOTLOADER"},
        {2, "TX_COMMAND_BEEP"},
        {3, "TX_COMMAND_KEYBEEP"},
        {4, "TX_COMMAND_EXT_MEM_TEST"},
        {5, "TX_COMMAND_ONLY_CH1"},
        {6, "TX_COMMAND_ONLY_CH2"},
        {7, "TX_COMMAND_DUAL_CH"},
        {8, "TX_COMMAND_AC_CH1"},
        {9, "TX_COMMAND_DC_CH1"},
        {10, "TX_COMMAND_REF_GND_CH1"},
        {11, "TX_COMMAND_CLEAR_GND_CH1"},
        {12, "TX_COMMAND_dB_REF_CH1"},
        {13, "TX_COMMAND_PROBE_X1_CH1"},
        {14, "TX_COMMAND_PROBE_X10_CH1"},
        {15, "TX_COMMAND_AC_CH2"},
        {16, "TX_COMMAND_DC_CH2"},
        {17, "TX_COMMAND_REF_GND_CH2"},
        {18, "TX_COMMAND_CLEAR_GND_CH2"},
        {19, "TX_COMMAND_dB_REF_CH2"},
        {20, "TX_COMMAND_PROBE_X1_CH2"},
        {21, "TX_COMMAND_PROBE_X10_CH2"},
        {22, "TX_COMMAND_AUTORANGE_ON"},
        {23, "TX_COMMAND_AUTORANGE_OFF"},
        {24, "TX_COMMAND_HOLD_ON"},
        {25, "TX_COMMAND_HOLD_OFF"},
        {26, "TX_COMMAND_MANUAL_RESTART"},
        {27, "TX_COMMAND_TRIG_ON_CH1"},
        {28, "TX_COMMAND_TRIG_ON_CH2"},
        {29, "TX_COMMAND_RISING_TRIG_SLOPE"},
        {30, "TX_COMMAND_FALLING_TRIG_SLOPE"},
        {31, "TX_COMMAND_NORMAL_TRIGGER_MODE"},
        {32, "TX_COMMAND_RUN_TRIGGER_MODE"},
        {33, "TX_COMMAND_ONCE_TRIGGER_MODE"},
        {34, "TX_COMMAND_ROLL_TRIGGER_MODE"},
        {35, "TX_COMMAND_SET_TIMEBASE"},
        {36, "TX_COMMAND_SET_VOLT_DIV_CH1"},
        {37, "TX_COMMAND_SET_VOLT_DIV_CH2"},
        {38, "TX_COMMAND_SET_YPOS_CH1"},
        {39, "TX_COMMAND_SET_YPOS_CH2"},
        {40, "TX_COMMAND_SET_TRIG_LEVEL"},
        {41, "TX_COMMAND_READ_YPOS_CAL_CH1"},
        {42, "TX_COMMAND_READ_YPOS_CAL_CH2"},
        {43, "TX_COMMAND_WRITE_YPOS_CAL_CH1"},
        {44, "TX_COMMAND_WRITE_YPOS_CAL_CH2"},
        {45, "TX_COMMAND_READ_TRIG_LIMITS"},
        {46, "TX_COMMAND_WRITE_TRIG_LIMITS"},
        {47, "TX_COMMAND_READ_SCOPE_SETTINGS"},
        {48, "TX_COMMAND_READ_SAMPLE"},
        {49, "TX_COMMAND_READ_SAMPLE_BUFFER"},
        {50, "UNKNOWN"},
        {0xFFFFFFFFu, "UNKNOWN"},
    };
    for (const name_case &c : cases) {
        // EXPECT_STREQ compares string contents, not pointers; the streamed code identifies the
        // failing row.
        EXPECT_STREQ(command_name(c.code), c.name) << c.code;
    }
}

}  // namespace
