/*
 * The forms' single font, sized in pixels rather than points.
 */
#include "qt/FormFont.h"

namespace qdr615app {

QFont FormFont() {
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    return font;
}

}  // namespace qdr615app
