/*
 * Tests the command framing against fixed wire bytes. A frame is a start byte, the code, two
 * parameters, a checksum and an end byte. The checksum brings the sum of the first four bytes to a
 * multiple of 256. The tests also fix some code names and the sample-frame lengths for each pair
 * of channel flags.
 */
#include "protocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace qdr615sim {
namespace {

struct FrameCase {
    uint8_t code, p1, p2;
    CommandFrame expected;
};

// Example: code 2 gives 0x0F + 0x02 = 0x11, so the checksum is 0x100 - 0x11 = 0xEF.
TEST(Protocol, MakeFrameMatchesKnownWireFrames) {
    const std::vector<FrameCase> cases = {
        {2, 0, 0, {0x0F, 0x02, 0x00, 0x00, 0xEF, 0x04}},
        {24, 0, 0, {0x0F, 0x18, 0x00, 0x00, 0xD9, 0x04}},
        {35, 10, 0, {0x0F, 0x23, 0x0A, 0x00, 0xC4, 0x04}},
        {36, 5, 0, {0x0F, 0x24, 0x05, 0x00, 0xC8, 0x04}},
        {46, 40, 200, {0x0F, 0x2E, 0x28, 0xC8, 0xD3, 0x04}},
        {47, 0, 0, {0x0F, 0x2F, 0x00, 0x00, 0xC2, 0x04}},
        {35, 20, 0, {0x0F, 0x23, 0x14, 0x00, 0xBA, 0x04}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(make_frame(c.code, c.p1, c.p2), c.expected) << int(c.code);
}

TEST(Protocol, ChecksumMakesTheSumAMultipleOf256) {
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, {0x00}, {0xFF, 0xFF, 0xFF, 0xFF}, {0x0F, 0x2E, 0x3C, 0xC8}, {0x01}};
    for (const auto &bytes : inputs) {
        unsigned sum = checksum(bytes);
        for (uint8_t b : bytes)
            sum += b;
        EXPECT_EQ(sum % 256, 0u);
    }
    // 0x0F + 0x2E + 0x3C + 0xC8 = 321 = 0x141, and 512 - 321 = 191 = 0xBF.
    EXPECT_EQ(checksum(std::vector<uint8_t>{0x0F, 0x2E, 0x3C, 0xC8}), 0xBF);
}

TEST(Protocol, CodeNamesAndSampleLengths) {
    EXPECT_EQ(code_name(0), "TX_COMMAND_RESET");
    EXPECT_EQ(code_name(12), "TX_COMMAND_dB_REF_CH1");
    EXPECT_EQ(code_name(40), "TX_COMMAND_SET_TRIG_LEVEL");
    EXPECT_EQ(code_name(49), "TX_COMMAND_READ_SAMPLE_BUFFER");
    EXPECT_EQ(code_name(50), "unknown");
    // Five header bytes and two trailing bytes around three bytes per sample for each channel that
    // is on: 7 + 256*3*2 = 1543, 7 + 768 = 775, and 7 with neither channel on.
    EXPECT_EQ(sample_frame_length(true, true), 1543u);
    EXPECT_EQ(sample_frame_length(false, true), 775u);
    EXPECT_EQ(sample_frame_length(true, false), 775u);
    EXPECT_EQ(sample_frame_length(false, false), 7u);
}

}  // namespace
}  // namespace qdr615sim
