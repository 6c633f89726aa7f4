// Rasterises one pen-width line into a bitmap, clipped to it.
#pragma once

#include "gdi/bitmap.h"
#include "gdi/geometry.h"

namespace gdi {

// Sets every pixel of the line from `from` to `to` except `to` itself. Along
// the longer axis each step sets one pixel; the shorter coordinate is the
// exact one rounded to the nearest pixel, a half rounded away from `from`.
// The work is bounded by the bitmap's size, whatever the coordinates.
void draw_line(Bitmap &bitmap, Pixel pixel, Point from, Point to);

}  // namespace gdi
