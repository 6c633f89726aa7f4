// Setting runs of pixels to one value at the speed of a block fill: the C
// library's wide-character fill sets 32-bit units with the widest stores the
// processor has, which a plain loop does not get at the usual optimisation
// level and instruction set.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cwchar>

#include "gdi/color.h"

namespace gdi {

inline void fill_pixels(Pixel *pixels, size_t count, Pixel value) {
    if constexpr (sizeof(wchar_t) == sizeof(Pixel)) {
        std::wmemset(reinterpret_cast<wchar_t *>(pixels), static_cast<wchar_t>(value), count);
    } else {
        // Wide characters of 16 bits (Windows): the plain fill.
        std::fill_n(pixels, count, value);
    }
}

}  // namespace gdi
