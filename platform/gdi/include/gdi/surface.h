// A drawing surface: a bitmap to draw on plus the selected pen and brush,
// the current position and the background mode.
//
// Selected objects are not owned: each one must outlive its selection, and
// the usual pattern is to select it, draw, and select the replaced one back.
// Drawing is clipped to the selected bitmap.
#pragma once

#include "gdi/bitmap.h"
#include "gdi/brush.h"
#include "gdi/geometry.h"
#include "gdi/pen.h"

namespace gdi {

// Values as the platform numbers them.
enum class BackgroundMode { transparent = 1, opaque = 2 };

class Surface {
public:
    // A memory surface. It starts with a 1 x 1 black bitmap of its own, the
    // black pen and the white brush; every surface here has the same 32-bit
    // format, so it is compatible with any other.
    Surface();

    // A window surface that draws straight into pixels owned elsewhere (the
    // window's image). Its bitmap cannot be replaced.
    Surface(Pixel *pixels, int width, int height, int stride);

    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    // Each select returns the object it replaced. A null object, or a bitmap
    // given to a window surface, changes nothing and returns null.
    Bitmap *select(Bitmap *bitmap);
    const Pen *select(const Pen *pen);
    const Brush *select(const Brush *brush);

    const Bitmap &bitmap() const { return *bitmap_; }
    // A window surface's pixels, to compose a picture in place; null for a
    // memory surface.
    Bitmap *window_bitmap() { return is_window_ ? &stock_bitmap_ : nullptr; }

    // Makes the selected bitmap black, lazily (Bitmap::erase): what is then
    // overwritten in whole rows is never blackened first.
    void erase() { bitmap_->erase(); }

    // Returns the previous mode. The display's lines are all solid, which the
    // mode does not affect; it is kept because the drawing code sets it.
    BackgroundMode set_background_mode(BackgroundMode mode);
    BackgroundMode background_mode() const { return background_mode_; }

    // Sets the current position; returns the previous one.
    Point move_to(int x, int y);
    Point position() const { return position_; }

    // Draws with the selected pen from the current position to (x, y), leaving
    // out (x, y) itself, and makes (x, y) the current position.
    void line_to(int x, int y);

    // Draws count - 1 segments, each like line_to: every segment leaves out
    // its end point, which the next segment starts on, so the last point is
    // not drawn. Neither uses nor moves the current position. False, drawing
    // nothing, for fewer than two points.
    bool polyline(const Point *points, int count);

    // Draws count lines with the selected pen, from (xs[i], y1) to
    // (xs[i], y2), each exactly like move_to and line_to but leaving the
    // current position alone. The bitmap is walked once, row by row, rather
    // than once per line: a bitmap larger than the cache is then not fetched
    // again for every line.
    void vertical_lines(const int *xs, int count, int y1, int y2);

    // Fills the rectangle (right and bottom excluded) with the brush.
    void fill_rect(const Rect &rect, const Brush &brush);

    // Copies the width x height block at (source_x, source_y) of the source to
    // (x, y) here (plain source copy). Only pixels that lie inside both
    // bitmaps are copied; a source that is this surface may overlap.
    void copy_block(int x, int y, int width, int height, const Surface &source, int source_x,
                    int source_y);

private:
    Pixel stock_pixel_ = kBlackPixel;
    Bitmap stock_bitmap_;
    Bitmap *bitmap_;
    const Pen *pen_;
    const Brush *brush_;
    bool is_window_;
    BackgroundMode background_mode_ = BackgroundMode::opaque;
    Point position_;
};

}  // namespace gdi
