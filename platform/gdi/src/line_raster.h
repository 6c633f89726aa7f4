// Rasterises one pen-width line into a bitmap, clipped to it.
#pragma once

#include "gdi/bitmap.h"
#include "gdi/geometry.h"

namespace gdi {

// Sets every pixel of the line from `from` to `to` except `to` itself. Along
// the longer axis each step sets one pixel; the shorter coordinate is the
// exact one rounded to the nearest pixel, a half rounded away from `from`.
// The work is bounded by the bitmap's size, whatever the coordinates.
// Horizontal and vertical lines take a direct path.
void draw_line(Bitmap &bitmap, Pixel pixel, Point from, Point to);

// Lines from (xs[i], y1) to (xs[i], y2) as draw_line draws them, row by row.
void draw_vertical_lines(Bitmap &bitmap, Pixel pixel, const int *xs, int count, int y1, int y2);

// The same for any line, stepping pixel by pixel: what the direct paths of
// draw_line must match.
void draw_line_general(Bitmap &bitmap, Pixel pixel, Point from, Point to);

}  // namespace gdi
