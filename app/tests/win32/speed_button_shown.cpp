/*
 * Sends a real click to a speed button's window and reads back whether its window shows it
 * checked.
 */
#include "speed_button_shown.h"

namespace vcl {

void ClickShown(TSpeedButton *button) {
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
}

bool ShownDown(TSpeedButton *button) {
    return SendMessageW(button->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace vcl
