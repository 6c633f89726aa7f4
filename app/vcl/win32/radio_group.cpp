/*
 * A group box with one radio button window per item, laid out in equal rows below the caption. The
 * buttons are plain BS_RADIOBUTTON, not automatic, so their checks change only through
 * SetItemIndex. That method also moves the single tab stop and fires OnClick for a valid index.
 * Clicks come in through NotifiedByItem, which maps a button window back to its position.
 */
#include "vcl/win32/controls.h"

#include <algorithm>

#include "vcl/behaviour.h"

namespace vcl {

// --- TRadioGroup ------------------------------------------------------------------------------

namespace {
constexpr int kCaptionHeight = 14;  // room left for the group box caption
constexpr int kItemIndent = 8;
}  // namespace

TRadioGroup::TRadioGroup(const String &caption, TWinControl *parent) : TWinControl(parent) {
    CreateHandle(L"BUTTON", caption, BS_GROUPBOX | WS_CLIPCHILDREN);
    SubclassAsContainer();
}

void TRadioGroup::SetItems(const StringList &items) {
    for (HWND button : buttons_)
        DestroyWindow(button);
    buttons_.clear();
    // With the index reset to -1, the next SetItemIndex on the new items is not skipped as
    // unchanged.
    index_ = -1;
    for (const String &item : items) {
        HWND button = CreateWindowExW(0, L"BUTTON", win32::to_utf16(item).c_str(),
                                      WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, 0, 0, 0, 0, handle_,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
        // New buttons take the group's current effective enabled state; UpdateEnabled keeps them
        // in step later.
        EnableWindow(button, EffectivelyEnabled());
        buttons_.push_back(button);
    }
    Arrange();
}

void TRadioGroup::UpdateEnabled() {
    TWinControl::UpdateEnabled();
    for (HWND button : buttons_)
        EnableWindow(button, EffectivelyEnabled());
}

void TRadioGroup::Arrange() {
    if (buttons_.empty())
        return;
    RECT client;
    GetClientRect(handle_, &client);
    const int count = static_cast<int>(buttons_.size());
    // Rows share the client height below the caption less a 4-pixel margin: a 100-pixel client
    // with 3 items gives (100-14-4)/3 = 27 pixels per row, at y = 14, 41 and 68.
    const int rowHeight = (client.bottom - kCaptionHeight - 4) / count;
    for (int i = 0; i < count; ++i)
        SetWindowPos(buttons_[static_cast<std::size_t>(i)], nullptr, kItemIndent,
                     kCaptionHeight + i * rowHeight, client.right - 2 * kItemIndent, rowHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TRadioGroup::SetItemIndex(long long index) {
    // ItemIndexOf maps the request onto the current item count; a result equal to the current
    // index changes nothing and fires nothing.
    const int next = ItemIndexOf(index, ItemCount());
    if (next == index_)
        return;
    index_ = next;
    for (int i = 0; i < ItemCount(); ++i)
        SendMessageW(buttons_[static_cast<std::size_t>(i)], BM_SETCHECK,
                     i == index_ ? BST_CHECKED : BST_UNCHECKED, 0);
    UpdateTabStop();
    if (index_ >= 0)
        Fire(OnClick);
}

void TRadioGroup::UpdateTabStop() {
    for (int i = 0; i < ItemCount(); ++i) {
        HWND item = buttons_[static_cast<std::size_t>(i)];
        const LONG_PTR style = GetWindowLongPtrW(item, GWL_STYLE);
        // With nothing checked, the first button keeps the tab stop, so keyboard focus can still
        // enter the group.
        const bool stop = i == (index_ >= 0 ? index_ : 0);
        SetWindowLongPtrW(item, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

void TRadioGroup::ClickItem(int index) {
    SetItemIndex(index);
}

bool TRadioGroup::NotifiedByItem(HWND item) {
    const auto found = std::find(buttons_.begin(), buttons_.end(), item);
    if (found == buttons_.end())
        return false;
    ClickItem(static_cast<int>(found - buttons_.begin()));
    return true;
}

}  // namespace vcl
