#include "line_raster.h"

#include <algorithm>
#include <cstdint>

namespace gdi {
namespace {

// Range [first, last) of steps i whose coordinate start + direction * i lies in
// [0, size), within [0, steps).
void clip_steps(int64_t start, int direction, int64_t size, int64_t steps, int64_t &first,
                int64_t &last) {
    if (direction > 0) {
        first = -start;
        last = size - start;
    } else {
        first = start - size + 1;
        last = start + 1;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min(last, steps);
}

}  // namespace

void draw_line(Bitmap &bitmap, Pixel pixel, Point from, Point to) {
    const int64_t dx = int64_t{to.x} - from.x;
    const int64_t dy = int64_t{to.y} - from.y;
    const bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);

    // Work in major/minor terms so one loop serves both orientations.
    const int64_t major_start = x_major ? from.x : from.y;
    const int64_t minor_start = x_major ? from.y : from.x;
    const int64_t major_delta = x_major ? dx : dy;
    const int64_t minor_delta = x_major ? dy : dx;
    const int64_t major_size = x_major ? bitmap.width() : bitmap.height();
    const int64_t minor_size = x_major ? bitmap.height() : bitmap.width();
    const int major_dir = major_delta < 0 ? -1 : 1;
    const int minor_dir = minor_delta < 0 ? -1 : 1;
    const uint64_t steps = static_cast<uint64_t>(major_delta < 0 ? -major_delta : major_delta);
    const uint64_t rise = static_cast<uint64_t>(minor_delta < 0 ? -minor_delta : minor_delta);
    if (steps == 0) {
        return;  // start and end coincide: the end point is left out
    }

    int64_t first = 0;
    int64_t last = 0;
    clip_steps(major_start, major_dir, major_size, static_cast<int64_t>(steps), first, last);
    if (first >= last) {
        return;
    }

    // Minor offset at step i: floor((2 i rise + steps) / (2 steps)). Kept as a
    // quotient and remainder that advance by 2 rise per step.
    const uint64_t denominator = 2 * steps;
    const unsigned __int128 numerator =
        static_cast<unsigned __int128>(2 * rise) * static_cast<uint64_t>(first) + steps;
    auto offset = static_cast<int64_t>(numerator / denominator);
    auto remainder = static_cast<uint64_t>(numerator % denominator);

    for (int64_t i = first; i < last; ++i) {
        const int64_t major = major_start + major_dir * i;
        const int64_t minor = minor_start + minor_dir * offset;
        if (minor >= 0 && minor < minor_size) {
            const int x = static_cast<int>(x_major ? major : minor);
            const int y = static_cast<int>(x_major ? minor : major);
            bitmap.row(y)[x] = pixel;
        }
        remainder += 2 * rise;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++offset;
        }
    }
}

}  // namespace gdi
