// Colours as the drawing calls take them (COLORREF, 0x00BBGGRR) and as the
// pixel buffers hold them (0xFFRRGGBB, the layout of an opaque 32-bit image).
#pragma once

#include <cstdint>

namespace gdi {

using ColorRef = uint32_t;
using Pixel = uint32_t;

constexpr ColorRef rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}

constexpr uint8_t red_of(ColorRef color) {
    return static_cast<uint8_t>(color);
}
constexpr uint8_t green_of(ColorRef color) {
    return static_cast<uint8_t>(color >> 8);
}
constexpr uint8_t blue_of(ColorRef color) {
    return static_cast<uint8_t>(color >> 16);
}

// The top byte of a COLORREF is ignored, as the drawing calls do.
constexpr Pixel pixel_of(ColorRef color) {
    return 0xFF000000u | (static_cast<Pixel>(red_of(color)) << 16) |
           (static_cast<Pixel>(green_of(color)) << 8) | blue_of(color);
}

constexpr ColorRef colorref_of(Pixel pixel) {
    return rgb(static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
               static_cast<uint8_t>(pixel));
}

inline constexpr Pixel kBlackPixel = pixel_of(rgb(0, 0, 0));

}  // namespace gdi
