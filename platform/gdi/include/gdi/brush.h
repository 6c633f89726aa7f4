// A solid brush, for filling rectangles.
#pragma once

#include "gdi/color.h"

namespace gdi {

class Brush {
public:
    explicit constexpr Brush(ColorRef color) : color_(color), pixel_(pixel_of(color)) {}

    constexpr ColorRef color() const { return color_; }
    constexpr Pixel pixel() const { return pixel_; }

    // The brush a new surface starts with: white.
    static const Brush &stock_white();

private:
    ColorRef color_;
    Pixel pixel_;
};

}  // namespace gdi
