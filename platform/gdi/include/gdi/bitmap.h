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

    // The same in place: a bitmap of its own black pixels, or, where make
    // gives null, a 0 x 0 one whose allocated() is false.
    Bitmap(int width, int height);

    // A view over width x height pixels with stride pixels from one row to
    // the next; the pixels must outlive the view.
    Bitmap(Pixel *pixels, int width, int height, int stride);

    // A view over pixels lent for drawing: the lender reads them, or hands
    // them on, only after write_pending_rows, so fills may be lazy as on a
    // bitmap of its own.
    struct Lent {};
    Bitmap(Pixel *pixels, int width, int height, int stride, Lent);

    ~Bitmap();
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // False only for an in-place bitmap whose pixels could not be had.
    bool allocated() const { return allocated_; }
    // True unless a view: only the bitmap itself reads its own pixels.
    bool owns_pixels() const { return storage_ != nullptr; }
    // True where nobody reads the pixels behind the bitmap's back: owned or
    // lent.
    bool fills_lazily() const { return storage_ != nullptr || lent_; }

    // Makes every pixel black, lazily (fill_rows_lazily). The owner of a
    // view's pixels calls write_pending_rows before reading them itself.
    void erase() { fill_rows_lazily(0, kBlackPixel); }

    Pixel *row(int y) {
        write_pending_rows();
        return row_unchecked(y);
    }
    const Pixel *row(int y) const {
        write_pending_rows();
        return row_unchecked(y);
    }

    // The colour at (x, y), which must lie inside the bitmap.
    ColorRef color_at(int x, int y) const { return colorref_of(row(y)[x]); }

    // For the drawing code. The rows from first_row to the last one take the
    // colour `pixel`, written only when a row is first needed: a fill or copy
    // that overwrites whole rows never finds them written twice, and a row
    // that is drawn on is written just before, while it is in the cache.
    void fill_rows_lazily(int first_row, Pixel pixel);
    // Rows first_row to end_row - 1 are about to be written; whole_rows says
    // every pixel of each of them is. Writes the pending colour where the
    // write does not cover it.
    void prepare_rows(int first_row, int end_row, bool whole_rows) {
        if (end_row > pending_from_) {
            prepare_pending_rows(first_row, end_row, whole_rows);
        }
    }
    // The first pending row (height(): none).
    int first_pending_row() const { return pending_from_; }
    // The row every pending row is a copy of, to draw on it once for all of
    // them: it holds the pending colour until drawn on, and the next
    // fill_rows_lazily starts a plain colour again. Null when no row is
    // pending or the row cannot be had.
    Pixel *pending_template();
    // Writes every pending row.
    void write_pending_rows() const {
        if (pending_from_ < height_) {
            write_pending_rows_before(height_);
        }
    }
    // A row as it is held, pending or not: the caller has prepared it.
    Pixel *row_unchecked(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    const Pixel *row_unchecked(int y) const {
        return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_;
    }
    int stride() const { return stride_; }

private:
    void prepare_pending_rows(int first_row, int end_row, bool whole_rows);
    // Writes the pending rows before end_row, which must lie beyond them.
    void write_pending_rows_before(int end_row) const;

    std::unique_ptr<Pixel[]> storage_;
    size_t capacity_ = 0;  // pixels in storage_, at least width x height
    Pixel *pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    bool allocated_ = true;
    // Rows from this one on hold pending_pixel_ but are not yet written
    // (height_: none).
    mutable int pending_from_;
    Pixel pending_pixel_ = kBlackPixel;
    bool lent_ = false;
    // The template row (width_ pixels) and whether pending rows copy it
    // rather than take pending_pixel_.
    std::unique_ptr<Pixel[]> template_;
    size_t template_capacity_ = 0;
    bool pending_is_template_ = false;
};

}  // namespace gdi
