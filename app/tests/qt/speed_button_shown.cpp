/*
 * Qt side of the shown-button helpers: a widget click and its checked state.
 */
#include "speed_button_shown.h"

#include "test_support/qt_application.h"

namespace vcl {

void ClickShown(TSpeedButton *button) {
    button->click();
}

bool ShownDown(TSpeedButton *button) {
    return button->isChecked();
}

}  // namespace vcl
