// The key colour's runs, the one rule both platforms cut their splash outline by.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KeyColour.h"

namespace qdr615app {
namespace {

// 'M' magenta, '.' grey, 'r' (254,0,255), 'g' (255,1,255), 'b' (255,0,254); rows padded to
// `stride` bytes with magenta, which must not count.
std::vector<std::uint8_t> Pixels(const std::vector<std::string> &rows, std::size_t stride) {
    // Each 3-byte step starts as R=255 and B=255, with G left at 0. With stride 20 and width 5,
    // bytes 15 to 17 form one whole magenta pixel, which must not extend row 0's run to a sixth
    // column.
    std::vector<std::uint8_t> bytes(stride * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t i = 0; i + 1 < stride; i += 3) {
            bytes[y * stride + i] = 255;
            if (i + 2 < stride)
                bytes[y * stride + i + 2] = 255;
        }
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            std::uint8_t *p = &bytes[y * stride + 3 * x];
            switch (rows[y][x]) {
                case 'M':
                    p[0] = 255, p[1] = 0, p[2] = 255;
                    break;
                case 'r':
                    p[0] = 254, p[1] = 0, p[2] = 255;
                    break;
                case 'g':
                    p[0] = 255, p[1] = 1, p[2] = 255;
                    break;
                case 'b':
                    p[0] = 255, p[1] = 0, p[2] = 254;
                    break;
                default:
                    p[0] = 128, p[1] = 128, p[2] = 128;
                    break;
            }
        }
    }
    return bytes;
}

// Runs read as row, first column and end column exclusive, so "MM..M" gives {0,0,2} and {0,4,5}.
// 'r', 'g' and 'b' are each one off from magenta in a single channel, and they break row 2 into
// {2,0,1} and {2,4,5}.
TEST(KeyColourRuns, EachRunOfExactMagentaRowByRow) {
    const std::vector<std::string> rows{"MM..M", ".MMM.", "MrgbM", "....."};
    const std::size_t stride = 20;  // 15 bytes of pixels, then padding
    EXPECT_EQ(KeyColourRuns(Pixels(rows, stride), 5, 4, stride),
              (std::vector<KeyRun>{{0, 0, 2}, {0, 4, 5}, {1, 1, 4}, {2, 0, 1}, {2, 4, 5}}));
}

TEST(KeyColourRuns, WholeRowOfKeyIsOneRun) {
    // Stride 12 is exactly four pixels, so these rows have no padding.
    const std::size_t stride = 12;
    EXPECT_EQ(KeyColourRuns(Pixels({"MMMM", "M.MM"}, stride), 4, 2, stride),
              (std::vector<KeyRun>{{0, 0, 4}, {1, 0, 1}, {1, 2, 4}}));
}

TEST(KeyColourRuns, NoKeyNoRuns) {
    const std::size_t stride = 9;
    EXPECT_TRUE(KeyColourRuns(Pixels({"rgb", "..."}, stride), 3, 2, stride).empty());
}

TEST(KeyColourRuns, TooFewBytesForThePictureGiveNoRuns) {
    const std::size_t stride = 9;
    const std::vector<std::uint8_t> bytes = Pixels({"MMM", "MMM"}, stride);
    // A buffer one byte short of stride times height yields no runs at all, not even the runs of
    // the rows that fit, while the full buffer yields one run per row.
    EXPECT_TRUE(KeyColourRuns(std::span(bytes).first(bytes.size() - 1), 3, 2, stride).empty());
    EXPECT_EQ(KeyColourRuns(bytes, 3, 2, stride).size(), 2u);
}

}  // namespace
}  // namespace qdr615app
