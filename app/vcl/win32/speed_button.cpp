/*
 * A push-like check button with group behaviour: a non-zero group index ties it to sibling speed
 * buttons of the same parent, and going down releases the siblings that ReleasedBySibling selects.
 * StaysDown and DownAfterClick decide the down state, the latter using the allow-all-up flag.
 */
#include "vcl/win32/controls.h"

#include "vcl/behaviour.h"

namespace vcl {

// --- TSpeedButton -----------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TWinControl *parent) : TControl(parent) {
    CreateHandle(L"BUTTON", "", BS_CHECKBOX | BS_PUSHLIKE);
}

void TSpeedButton::SetGroupIndex(int index) {
    groupIndex_ = index;
    if (groupIndex_ != 0 && down_)
        ReleaseGroupSiblings();
}

void TSpeedButton::SetDown(bool down) {
    down_ = StaysDown(groupIndex_, down);
    down = down_;
    SendMessageW(handle_, BM_SETCHECK, down ? BST_CHECKED : BST_UNCHECKED, 0);
    if (down)
        ReleaseGroupSiblings();
}

void TSpeedButton::Click() {
    // OnClick fires even when the down state stays the same; SetDown runs only on a change.
    if (const bool down = DownAfterClick(groupIndex_, down_, allowAllUp_); down != down_)
        SetDown(down);
    Fire(OnClick);
}

bool TSpeedButton::Notified(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return false;
    Click();
    return true;
}

void TSpeedButton::ReleaseGroupSiblings() {
    if (!parent_)
        return;
    for (const auto &child : parent_->Children()) {
        auto *other = dynamic_cast<TSpeedButton *>(child.get());
        if (other && other != this &&
            ReleasedBySibling(groupIndex_, other->groupIndex_, other->down_)) {
            other->down_ = false;
            // The sibling's state and check mark are changed directly, so the sibling fires no
            // event.
            SendMessageW(other->handle_, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

}  // namespace vcl
