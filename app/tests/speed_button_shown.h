// What a speed button's real widget shows and how a user clicks it, on each platform
// (tests/qt/speed_button_shown.cpp, tests/win32/speed_button_shown.cpp).
#pragma once

#include "vcl/vcl.h"

namespace vcl {

// Clicks the button through its widget, as a mouse click does.
void ClickShown(TSpeedButton *button);
// Whether the widget shows the button down (pressed in).
bool ShownDown(TSpeedButton *button);

}  // namespace vcl
