/*
 * Finds the runs of exact magenta in a picture of three-byte pixels, row by row, closing each run
 * at the first other pixel or at the row's end.
 */
#include "KeyColour.h"

namespace qdr615app {

namespace {

bool IsKey(const std::uint8_t *pixel) {
    return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 255;
}

}  // namespace

std::vector<KeyRun> KeyColourRuns(std::span<const std::uint8_t> pixels, int width, int height,
                                  std::size_t stride) {
    std::vector<KeyRun> runs;
    // The last row needs only its own 3 * width bytes, not a full stride: width 4, height 2 and
    // stride 16 need 28 bytes, and anything shorter gives no runs.
    if (width <= 0 || height <= 0 ||
        pixels.size() <
            stride * static_cast<std::size_t>(height - 1) + 3 * static_cast<std::size_t>(width))
        return runs;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = pixels.data() + stride * static_cast<std::size_t>(y);
        int runStart = -1;
        for (int x = 0; x < width; ++x) {
            if (IsKey(row + 3 * x)) {
                if (runStart < 0)
                    runStart = x;
            } else if (runStart >= 0) {
                runs.push_back({y, runStart, x});
                runStart = -1;
            }
        }
        if (runStart >= 0)
            runs.push_back({y, runStart, width});
    }
    return runs;
}

}  // namespace qdr615app
