#include "line_raster.h"

#include <algorithm>
#include <cstdint>

#include "pixel_fill.h"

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

// The run of a line along one axis from `start` towards `end` (end left out),
// clipped to [0, size): its lowest coordinate and its length (0: none).
int64_t clip_run(int64_t start, int64_t end, int64_t size, int64_t &lowest) {
    const int64_t low = start <= end ? start : end + 1;
    const int64_t high = start <= end ? end : start + 1;  // excluded
    lowest = std::max<int64_t>(low, 0);
    return std::max<int64_t>(std::min(high, size) - lowest, 0);
}

void draw_horizontal(Bitmap &bitmap, Pixel pixel, int y, int x1, int x2) {
    if (y < 0 || y >= bitmap.height()) {
        return;
    }
    int64_t x = 0;
    const int64_t length = clip_run(x1, x2, bitmap.width(), x);
    if (length == 0) {
        return;
    }
    bitmap.prepare_rows(y, y + 1, length == bitmap.width());
    fill_pixels(bitmap.row_unchecked(y) + x, static_cast<size_t>(length), pixel);
}

void draw_vertical(Bitmap &bitmap, Pixel pixel, int x, int y1, int y2) {
    if (x < 0 || x >= bitmap.width()) {
        return;
    }
    int64_t y = 0;
    const int64_t length = clip_run(y1, y2, bitmap.height(), y);
    if (length == 0) {
        return;
    }
    const int first = static_cast<int>(y);
    const int end = static_cast<int>(y + length);
    bitmap.prepare_rows(first, end, false);
    Pixel *at = bitmap.row_unchecked(first) + x;
    const std::ptrdiff_t stride = bitmap.stride();
    for (int row = first; row < end; ++row, at += stride) {
        *at = pixel;
    }
}

// (a b + c) / d and its remainder, with a b + c up to 128 bits and d > 0,
// by shift-and-subtract on two 64-bit halves (no 128-bit type on every
// target). The quotient must fit 64 bits.
void MulAddDivMod(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t &quotient,
                  uint64_t &remainder) {
    const uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
    const uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
    const uint64_t lo_lo = a_lo * b_lo;
    const uint64_t mid1 = a_hi * b_lo;
    const uint64_t mid2 = a_lo * b_hi;
    uint64_t hi = a_hi * b_hi + (mid1 >> 32) + (mid2 >> 32);
    uint64_t lo = lo_lo + (mid1 << 32);
    hi += lo < lo_lo ? 1 : 0;
    const uint64_t before = lo;
    lo += mid2 << 32;
    hi += lo < before ? 1 : 0;
    const uint64_t before_c = lo;
    lo += c;
    hi += lo < before_c ? 1 : 0;
    uint64_t q = 0;
    uint64_t r = 0;
    for (int bit = 127; bit >= 0; --bit) {
        const bool carry = (r >> 63) != 0;
        r = (r << 1) | ((bit >= 64 ? hi >> (bit - 64) : lo >> bit) & 1u);
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1;
        }
    }
    quotient = q;
    remainder = r;
}

}  // namespace

void draw_line(Bitmap &bitmap, Pixel pixel, Point from, Point to) {
    if (from.y == to.y) {
        draw_horizontal(bitmap, pixel, from.y, from.x, to.x);
    } else if (from.x == to.x) {
        draw_vertical(bitmap, pixel, from.x, from.y, to.y);
    } else {
        draw_line_general(bitmap, pixel, from, to);
    }
}

void draw_vertical_lines(Bitmap &bitmap, Pixel pixel, const int *xs, int count, int y1, int y2) {
    int64_t y = 0;
    const int64_t length = clip_run(y1, y2, bitmap.height(), y);
    const int width = bitmap.width();
    int end = static_cast<int>(y + length);
    // Pending rows down to the last one, all inside the lines, take them once
    // through the row they are copies of.
    const int pending = bitmap.first_pending_row();
    if (length > 0 && end == bitmap.height() && pending >= y && pending < end) {
        if (Pixel *shared = bitmap.pending_template()) {
            for (int i = 0; i < count; ++i) {
                if (xs[i] >= 0 && xs[i] < width) {
                    shared[xs[i]] = pixel;
                }
            }
            end = pending;
        }
    }
    for (int row = static_cast<int>(y); row < end; ++row) {
        // Each row is written, pending colour first, just before its pixels.
        bitmap.prepare_rows(row, row + 1, false);
        Pixel *pixels = bitmap.row_unchecked(row);
        for (int i = 0; i < count; ++i) {
            if (xs[i] >= 0 && xs[i] < width) {
                pixels[xs[i]] = pixel;
            }
        }
    }
}

void draw_line_general(Bitmap &bitmap, Pixel pixel, Point from, Point to) {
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
    // quotient and remainder that advance by 2 rise per step. Below 2^31 steps
    // the numerator fits 64 bits, and the division is done there.
    const uint64_t denominator = 2 * steps;
    int64_t offset = 0;
    uint64_t remainder = 0;
    if (first == 0) {
        remainder = steps;  // floor(steps / (2 steps)) is 0
    } else if (steps < (uint64_t{1} << 31)) {
        const uint64_t numerator = 2 * rise * static_cast<uint64_t>(first) + steps;
        offset = static_cast<int64_t>(numerator / denominator);
        remainder = numerator % denominator;
    } else {
        uint64_t quotient = 0;
        MulAddDivMod(2 * rise, static_cast<uint64_t>(first), steps, denominator, quotient,
                     remainder);
        offset = static_cast<int64_t>(quotient);
    }

    // Every row the line can touch, before any pixel is set.
    const int64_t minor_last = minor_start + minor_dir * static_cast<int64_t>(rise);
    const int64_t y_low = x_major ? std::min(minor_start, minor_last)
                                  : major_start + (major_dir > 0 ? first : 1 - last);
    const int64_t y_high = x_major ? std::max(minor_start, minor_last) + 1
                                   : major_start + (major_dir > 0 ? last : 1 - first);
    bitmap.prepare_rows(static_cast<int>(std::clamp<int64_t>(y_low, 0, bitmap.height())),
                        static_cast<int>(std::clamp<int64_t>(y_high, 0, bitmap.height())), false);

    for (int64_t i = first; i < last; ++i) {
        const int64_t major = major_start + major_dir * i;
        const int64_t minor = minor_start + minor_dir * offset;
        if (minor >= 0 && minor < minor_size) {
            const int x = static_cast<int>(x_major ? major : minor);
            const int y = static_cast<int>(x_major ? minor : major);
            bitmap.row_unchecked(y)[x] = pixel;
        }
        remainder += 2 * rise;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++offset;
        }
    }
}

}  // namespace gdi
