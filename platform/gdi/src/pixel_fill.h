// Setting runs of pixels to one value at the speed of a block copy: compilers
// leave a plain 32-bit fill loop unvectorised at the usual optimisation level.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "gdi/color.h"

namespace gdi {

inline void fill_pixels(Pixel *pixels, size_t count, Pixel value) {
    // A short run by plain stores, doubled by copies up to a block that stays
    // in the first-level cache, then copies of that block.
    constexpr size_t kSeed = 16;
    constexpr size_t kBlock = 1024;
    const size_t seed = std::min(count, kSeed);
    std::fill_n(pixels, seed, value);
    size_t done = seed;
    while (done < count) {
        const size_t n = std::min({done, kBlock, count - done});
        std::memcpy(pixels + done, pixels, n * sizeof(Pixel));
        done += n;
    }
}

}  // namespace gdi
