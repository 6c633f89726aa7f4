// The one font of the program's forms, menus and message boxes.
#pragma once

#include <QFont>

namespace qdr615app {

// The forms are laid out in pixels for this font; the package depends on the font's package.
QFont FormFont();

}  // namespace qdr615app
