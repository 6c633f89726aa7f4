/*
 * Wraps a native check box whose state lives in checked_ and is pushed to the button. The
 * BS_CHECKBOX style does not toggle itself, so each click arrives through Notified.
 */
#include "vcl/win32/controls.h"

namespace vcl {

// --- TCheckBox --------------------------------------------------------------------------------

TCheckBox::TCheckBox(const String &caption, TWinControl *parent) : TControl(parent) {
    CreateHandle(L"BUTTON", caption, BS_CHECKBOX | BS_LEFTTEXT | WS_TABSTOP);
}

void TCheckBox::SetChecked(bool checked) {
    // Setting the same state does nothing and fires nothing; any change, from code or a click,
    // fires OnClick.
    if (checked == checked_)
        return;
    checked_ = checked;
    SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Fire(OnClick);
}

bool TCheckBox::Notified(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return false;
    // A click toggles through SetChecked, so the button and OnClick follow.
    SetChecked(!checked_);
    return true;
}

}  // namespace vcl
