// The outline of a picture as a region: the whole rectangle less every pixel of the key colour
// (KeyColour.h).
#pragma once

#include <windows.h>

namespace qdr615app {

// Of a bitmap of any format, read as 24-bit rows. The caller owns the region.
HRGN BitmapToRegion(HBITMAP bitmap);

}  // namespace qdr615app
