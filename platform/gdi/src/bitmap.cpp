/*
 * Holds a block of 32-bit pixels: owned ones come from the per-thread buffer cache and go back to
 * it on destruction, while views wrap pixels held elsewhere. Rows from pending_from_ down to the
 * bottom hold pending_pixel_ only nominally and are written on demand. fill_rows_lazily moves that
 * boundary, prepare_pending_rows writes the pending rows a drawing would otherwise leave stale,
 * and pending_template lets those rows be copied from one shared row.
 */
#include "gdi/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pixel_cache.h"
#include "pixel_fill.h"

namespace gdi {

std::unique_ptr<Bitmap> Bitmap::make(int width, int height) {
    // Null when either the object or its pixels cannot be allocated, or when a size is negative.
    auto bitmap = std::unique_ptr<Bitmap>(new (std::nothrow) Bitmap(width, height));
    if (!bitmap || !bitmap->allocated()) {
        return nullptr;
    }
    return bitmap;
}

Bitmap::Bitmap(int width, int height) : pending_from_(0) {
    if (width < 0 || height < 0) {
        allocated_ = false;
        return;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    storage_ = pixel_cache::take(count, capacity_);
    if (!storage_) {
        allocated_ = false;
        return;
    }
    pixels_ = storage_.get();
    width_ = width;
    height_ = height;
    stride_ = width;
    // take leaves the pixels undefined, so the bitmap starts black through erase.
    erase();
}

Bitmap::Bitmap(Pixel *pixels, int width, int height, int stride)
    : pixels_(pixels), width_(width), height_(height), stride_(stride), pending_from_(height) {}

Bitmap::Bitmap(Pixel *pixels, int width, int height, int stride, Lent)
    : Bitmap(pixels, width, height, stride) {
    lent_ = true;
}

Bitmap::~Bitmap() {
    pixel_cache::give(std::move(storage_), capacity_);
    pixel_cache::give(std::move(template_), template_capacity_);
}

Pixel *Bitmap::pending_template() {
    if (pending_from_ >= height_) {
        return nullptr;
    }
    // The row is built once per lazy fill, and what callers write into it reaches every pending
    // row when those rows are written.
    if (!pending_is_template_) {
        if (!template_) {
            template_ = pixel_cache::take(static_cast<size_t>(width_), template_capacity_);
            if (!template_) {
                return nullptr;
            }
        }
        fill_pixels(template_.get(), static_cast<size_t>(width_), pending_pixel_);
        pending_is_template_ = true;
    }
    return template_.get();
}

void Bitmap::fill_rows_lazily(int first_row, Pixel pixel) {
    first_row = std::clamp(first_row, 0, height_);
    // Rows still pending above the new boundary are written first: with rows pending from 2, a
    // fill from row 4 writes rows 2 and 3.
    if (first_row > pending_from_) {
        write_pending_rows_before(first_row);
    }
    pending_from_ = first_row;
    pending_pixel_ = pixel;
    pending_is_template_ = false;
}

void Bitmap::prepare_pending_rows(int first_row, int end_row, bool whole_rows) {
    end_row = std::min(end_row, height_);
    first_row = std::min(first_row, end_row);
    // Whole rows will be overwritten, so pending rows inside the range are skipped; otherwise each
    // pending row up to end_row gets its colour first.
    if (whole_rows && first_row > pending_from_) {
        write_pending_rows_before(first_row);
    } else if (!whole_rows) {
        write_pending_rows_before(end_row);
    }
    pending_from_ = std::max(pending_from_, end_row);
}

void Bitmap::write_pending_rows_before(int end_row) const {
    const int first = pending_from_;
    if (pending_is_template_) {
        const size_t row_bytes = static_cast<size_t>(width_) * sizeof(Pixel);
        for (int y = first; y < end_row; ++y) {
            std::memcpy(pixels_ + static_cast<std::ptrdiff_t>(y) * stride_, template_.get(),
                        row_bytes);
        }
    } else if (stride_ == width_) {
        // When the stride equals the width, the rows lie back to back, so rows 2 to 5 of an 8-wide
        // bitmap are one fill of 32 pixels.
        fill_pixels(pixels_ + static_cast<std::ptrdiff_t>(first) * stride_,
                    static_cast<size_t>(end_row - first) * static_cast<size_t>(width_),
                    pending_pixel_);
    } else {
        for (int y = first; y < end_row; ++y) {
            fill_pixels(pixels_ + static_cast<std::ptrdiff_t>(y) * stride_,
                        static_cast<size_t>(width_), pending_pixel_);
        }
    }
    pending_from_ = end_row;
}

}  // namespace gdi
