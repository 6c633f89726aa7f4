/*
 * Checks how frame_log_text renders a frame as a label followed by its bytes in hex and the code's
 * name. The 775-byte sample frame is cut to its first six bytes and an ellipsis unless the fourth
 * argument is true. A six-byte echo reads the same either way.
 */
#include "frame_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qdr615sim {
namespace {

// A sample frame with channel 2 only: 775 bytes, the samples counting up.
std::vector<uint8_t> Channel2Frame() {
    // Five header bytes, then 256 samples of three bytes each, then two trailing bytes: 5 + 768 +
    // 2 = 775, the same length sample_frame_length(false, true) gives.
    std::vector<uint8_t> frame = {0x0F, 0x31, 0x08, 0x00, 0x00};
    for (int i = 0; i < 256; ++i) {
        const auto value = static_cast<uint8_t>(i);
        frame.insert(frame.end(), {value, value, value});
    }
    frame.insert(frame.end(), {0x00, 0x04});
    return frame;
}

TEST(FrameLog, LongFramesShortenedUnlessAllBytesAreAsked) {
    const std::vector<uint8_t> frame = Channel2Frame();
    const std::string shortened = frame_log_text("sent", frame);
    EXPECT_EQ(shortened, "sent 0F 31 08 00 00 00 ... TX_COMMAND_READ_SAMPLE_BUFFER 775 bytes");

    const std::string whole = frame_log_text("sent", frame, {}, true);
    std::string hex;
    for (uint8_t byte : frame) {
        char text[4];
        // Each byte is written as a space and two uppercase hex digits, so 0x0F becomes " 0F";
        // four chars hold those three and the terminating NUL.
        std::snprintf(text, sizeof text, " %02X", byte);
        hex += text;
    }
    EXPECT_EQ(whole, "sent" + hex + " TX_COMMAND_READ_SAMPLE_BUFFER 775 bytes");

    // Short frames are whole either way.
    const std::vector<uint8_t> echo = {0x0F, 0x23, 0x0A, 0x00, 0xC4, 0x04};
    EXPECT_EQ(frame_log_text("recv", echo), frame_log_text("recv", echo, {}, true));
}

}  // namespace
}  // namespace qdr615sim
