// Pixel buffers of released bitmaps, kept per thread for the next bitmap.
// A paint makes and frees the same large bitmaps every time, and fresh pages
// from the system cost far more than the drawing itself.
#pragma once

#include <cstddef>
#include <memory>

#include "gdi/color.h"

namespace gdi::pixel_cache {

// A buffer of at least count pixels (contents undefined), reused when one is
// kept, else newly allocated; null when allocation fails. capacity receives
// its real size.
std::unique_ptr<Pixel[]> take(size_t count, size_t &capacity);

// Keeps the buffer for reuse, or frees it.
void give(std::unique_ptr<Pixel[]> pixels, size_t capacity);

}  // namespace gdi::pixel_cache
