/*
 * Provides the black pen and white brush that every new surface starts with, as shared constants.
 */
#include "gdi/brush.h"
#include "gdi/pen.h"

namespace gdi {

const Pen &Pen::stock_black() {
    static constexpr Pen pen(rgb(0, 0, 0));
    return pen;
}

const Brush &Brush::stock_white() {
    static constexpr Brush brush(rgb(255, 255, 255));
    return brush;
}

}  // namespace gdi
