// A rectangle of 32-bit pixels (layout in color.h), either owned or a view
// over pixels that belong to someone else (a window's image).
#pragma once

#include <cstddef>
#include <memory>

#include "gdi/color.h"

namespace gdi {

class Bitmap {
public:
    // A bitmap of its own pixels, all black. Every surface here shares one
    // 32-bit format, so any bitmap is compatible with any surface. A zero
    // width or height gives an empty bitmap on which every drawing is clipped
    // away. Null for a negative size or when the pixels cannot be allocated,
    // as the platform's creation fails.
    static std::unique_ptr<Bitmap> make(int width, int height);

    // A view over width x height pixels with stride pixels from one row to
    // the next; the pixels must outlive the view.
    Bitmap(Pixel *pixels, int width, int height, int stride);

    ~Bitmap();
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Pixel *row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    const Pixel *row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }

    // The colour at (x, y), which must lie inside the bitmap.
    ColorRef color_at(int x, int y) const { return colorref_of(row(y)[x]); }

private:
    Bitmap(std::unique_ptr<Pixel[]> storage, size_t capacity, int width, int height);

    std::unique_ptr<Pixel[]> storage_;
    size_t capacity_ = 0;  // pixels in storage_, at least width x height
    Pixel *pixels_;
    int width_;
    int height_;
    int stride_;
};

}  // namespace gdi
