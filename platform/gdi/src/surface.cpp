#include "gdi/surface.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "line_raster.h"
#include "pixel_fill.h"

namespace gdi {
namespace {

// Clips [start, start + length) against [0, size); returns the part's length
// (0 when nothing is left) and moves start to its first element.
int64_t clip_span(int64_t &start, int64_t length, int64_t size) {
    const int64_t first = std::max<int64_t>(start, 0);
    const int64_t last = std::min(start + length, size);
    start = first;
    return last > first ? last - first : 0;
}

}  // namespace

Surface::Surface()
    : stock_bitmap_(&stock_pixel_, 1, 1, 1),
      bitmap_(&stock_bitmap_),
      pen_(&Pen::stock_black()),
      brush_(&Brush::stock_white()),
      is_window_(false) {}

Surface::Surface(Pixel *pixels, int width, int height, int stride)
    : stock_bitmap_(pixels, width, height, stride),
      bitmap_(&stock_bitmap_),
      pen_(&Pen::stock_black()),
      brush_(&Brush::stock_white()),
      is_window_(true) {}

Bitmap *Surface::select(Bitmap *bitmap) {
    if (bitmap == nullptr || is_window_) {
        return nullptr;
    }
    return std::exchange(bitmap_, bitmap);
}

const Pen *Surface::select(const Pen *pen) {
    if (pen == nullptr) {
        return nullptr;
    }
    return std::exchange(pen_, pen);
}

const Brush *Surface::select(const Brush *brush) {
    if (brush == nullptr) {
        return nullptr;
    }
    return std::exchange(brush_, brush);
}

BackgroundMode Surface::set_background_mode(BackgroundMode mode) {
    return std::exchange(background_mode_, mode);
}

Point Surface::move_to(int x, int y) {
    return std::exchange(position_, Point{x, y});
}

void Surface::line_to(int x, int y) {
    draw_line(*bitmap_, pen_->pixel(), position_, Point{x, y});
    position_ = Point{x, y};
}

bool Surface::polyline(const Point *points, int count) {
    if (points == nullptr || count < 2) {
        return false;
    }
    for (int i = 1; i < count; ++i) {
        draw_line(*bitmap_, pen_->pixel(), points[i - 1], points[i]);
    }
    return true;
}

void Surface::vertical_lines(const int *xs, int count, int y1, int y2) {
    if (xs != nullptr && count > 0) {
        draw_vertical_lines(*bitmap_, pen_->pixel(), xs, count, y1, y2);
    }
}

void Surface::fill_rect(const Rect &rect, const Brush &brush) {
    int64_t x = rect.left;
    int64_t y = rect.top;
    const int64_t width = clip_span(x, int64_t{rect.right} - rect.left, bitmap_->width());
    const int64_t height = clip_span(y, int64_t{rect.bottom} - rect.top, bitmap_->height());
    if (width == 0 || height == 0) {
        return;
    }
    const int first_row = static_cast<int>(y);
    const int end_row = static_cast<int>(y + height);
    if (width == bitmap_->width() && end_row == bitmap_->height() && bitmap_->fills_lazily()) {
        // Down to the last row: written when first needed (a view's pixels
        // are read by others, so they are written now unless lent).
        bitmap_->fill_rows_lazily(first_row, brush.pixel());
        return;
    }
    bitmap_->prepare_rows(first_row, end_row, width == bitmap_->width());
    if (width == bitmap_->stride()) {
        // Whole rows lie next to each other: one run.
        fill_pixels(bitmap_->row_unchecked(first_row), static_cast<size_t>(width * height),
                    brush.pixel());
        return;
    }
    // The first row is filled, the others copied from it.
    Pixel *first = bitmap_->row_unchecked(first_row) + x;
    fill_pixels(first, static_cast<size_t>(width), brush.pixel());
    for (int row = first_row + 1; row < end_row; ++row) {
        std::memcpy(bitmap_->row_unchecked(row) + x, first,
                    static_cast<size_t>(width) * sizeof(Pixel));
    }
}

void Surface::copy_block(int x, int y, int width, int height, const Surface &source, int source_x,
                         int source_y) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const Bitmap &from = *source.bitmap_;
    Bitmap &to = *bitmap_;

    // Clip the block against the destination, then against the source; each
    // cut moves both corners alike.
    int64_t dx = x;
    int64_t dy = y;
    int64_t sx = source_x;
    int64_t sy = source_y;
    int64_t w = width;
    int64_t h = height;
    auto clip_axis = [](int64_t &a, int64_t &b, int64_t &length, int64_t size_a, int64_t size_b) {
        const int64_t shift = std::max<int64_t>({0, -a, -b});
        a += shift;
        b += shift;
        length -= shift;
        length = std::min({length, size_a - a, size_b - b});
    };
    clip_axis(dx, sx, w, to.width(), from.width());
    clip_axis(dy, sy, h, to.height(), from.height());
    if (w <= 0 || h <= 0) {
        return;
    }

    from.write_pending_rows();
    to.prepare_rows(static_cast<int>(dy), static_cast<int>(dy + h), w == to.width());
    const size_t row_bytes = static_cast<size_t>(w) * sizeof(Pixel);
    if (to.row_unchecked(static_cast<int>(dy)) + dx ==
            from.row_unchecked(static_cast<int>(sy)) + sx &&
        to.stride() == from.stride()) {
        return;  // the block onto itself (a picture composed in place): already there
    }
    if (&from != &to && w == to.stride() && w == from.stride()) {
        // Whole rows lying next to each other in both: one block.
        std::memcpy(to.row_unchecked(static_cast<int>(dy)),
                    from.row_unchecked(static_cast<int>(sy)), row_bytes * static_cast<size_t>(h));
        return;
    }
    // Rows go bottom-up when copying downwards within one bitmap, so that no
    // source row is overwritten before it is read.
    const bool bottom_up = &from == &to && dy > sy;
    for (int64_t i = 0; i < h; ++i) {
        const int64_t row = bottom_up ? h - 1 - i : i;
        std::memmove(to.row_unchecked(static_cast<int>(dy + row)) + dx,
                     from.row_unchecked(static_cast<int>(sy + row)) + sx, row_bytes);
    }
}

}  // namespace gdi
