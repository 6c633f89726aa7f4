// Setting runs of pixels to one value at the speed of a block fill: the C
// library's wide-character fill sets 32-bit units with the widest stores the
// processor has, which a plain loop does not get at the usual optimisation
// level and instruction set.
#pragma once

#include <cstddef>
#include <cwchar>

#include "gdi/color.h"

namespace gdi {

static_assert(sizeof(wchar_t) == sizeof(Pixel), "wide characters are 32 bits here");

inline void fill_pixels(Pixel *pixels, size_t count, Pixel value) {
    std::wmemset(reinterpret_cast<wchar_t *>(pixels), static_cast<wchar_t>(value), count);
}

}  // namespace gdi
