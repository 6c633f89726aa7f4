// A solid pen, one pixel wide: the only kind the display draws with.
#pragma once

#include "gdi/color.h"

namespace gdi {

class Pen {
public:
    explicit constexpr Pen(ColorRef color) : color_(color), pixel_(pixel_of(color)) {}

    constexpr ColorRef color() const { return color_; }
    constexpr Pixel pixel() const { return pixel_; }

    // The pen a new surface starts with: black.
    static const Pen &stock_black();

private:
    ColorRef color_;
    Pixel pixel_;
};

}  // namespace gdi
