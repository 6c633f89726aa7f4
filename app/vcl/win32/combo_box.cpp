#include "vcl/win32/controls.h"

#include <algorithm>

#include "vcl/behaviour.h"

namespace vcl {

// --- TComboBox --------------------------------------------------------------------------------

// The editable box draws its list itself, each item's note beside its name; the strings it keeps
// are the bare names, so its edit field and its selection's text are the name alone.
TComboBox::TComboBox(Style style, TWinControl *parent) : TControl(parent), style_(style) {
    CreateHandle(L"COMBOBOX", "",
                 WS_VSCROLL | WS_TABSTOP |
                     (style == Style::DropDownList
                          ? CBS_DROPDOWNLIST
                          : CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS));
    if (handle_ && style == Style::DropDown) {
        // The list's rows as high as the system's own in the form's font (the size asked for at
        // creation came before the font).
        const int rowHeight = TextExtent(FormFont(), L"M").cy;
        SendMessageW(handle_, CB_SETITEMHEIGHT, 0, rowHeight);
    }
}

int TComboBox::NoteGap() {
    return TextExtent(FormFont(), L"MM").cx;
}

namespace {

// The text of item `index` as the box keeps it.
std::wstring ItemText(HWND window, int index) {
    const LRESULT length = SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

// A box narrower than its items: the drop-down list shows them whole, notes included.
void TComboBox::FitDropDownToItems() {
    int widest = 0;
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        int width = TextExtent(FormFont(), ItemText(handle_, i)).cx;
        if (const String note = ItemNote(i); !note.empty())
            width += NoteGap() + TextExtent(FormFont(), win32::to_utf16(note)).cx;
        widest = std::max(widest, width);
    }
    SendMessageW(handle_, CB_SETDROPPEDWIDTH,
                 static_cast<WPARAM>(widest + 8 + GetSystemMetrics(SM_CXVSCROLL)), 0);
}

void TComboBox::SetItems(const StringList &items) {
    SetItems(items, StringList());
}

void TComboBox::SetItems(const StringList &items, const StringList &notes) {
    SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
    for (const String &item : items)
        SendMessageW(handle_, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(win32::to_utf16(item).c_str()));
    notes_.assign(items.size(), String());
    // Only the editable box draws notes; the others keep them for their owner.
    for (std::size_t i = 0; i < notes_.size() && i < notes.size(); ++i)
        notes_[i] = notes[i];
    FitDropDownToItems();
}

void TComboBox::DrawItem(const DRAWITEMSTRUCT &item) const {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID == static_cast<UINT>(-1))
        return;  // an empty list: only the focus goes there
    const int index = static_cast<int>(item.itemID);
    HGDIOBJ oldFont = SelectObject(item.hDC, FormFont());
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(item.hDC, GetSysColor(selected   ? COLOR_HIGHLIGHTTEXT
                                                                  : disabled ? COLOR_GRAYTEXT
                                                                             : COLOR_WINDOWTEXT));
    const std::wstring name = ItemText(handle_, index);
    RECT place = item.rcItem;
    place.left += 2;
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    DrawTextW(item.hDC, name.c_str(), static_cast<int>(name.size()), &place, format);
    if (const std::wstring note = win32::to_utf16(ItemNote(index)); !note.empty()) {
        place.left += TextExtent(FormFont(), name).cx + NoteGap();
        // The note is secondary: in the colour of grey text, unless the row is highlighted.
        SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
        DrawTextW(item.hDC, note.c_str(), static_cast<int>(note.size()), &place, format);
    }
    SetTextColor(item.hDC, oldColour);
    SetBkMode(item.hDC, oldMode);
    SelectObject(item.hDC, oldFont);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

String TComboBox::ItemNote(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < notes_.size()
               ? notes_[static_cast<std::size_t>(index)]
               : String();
}

int TComboBox::ItemCount() const {
    return static_cast<int>(SendMessageW(handle_, CB_GETCOUNT, 0, 0));
}

int TComboBox::ItemIndex() const {
    const LRESULT index = SendMessageW(handle_, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

void TComboBox::SetItemIndex(long long index) {
    SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(ItemIndexOf(index, ItemCount())), 0);
}

String TComboBox::Text() const {
    return Caption();
}

void TComboBox::SetText(const String &text) {
    if (style_ == Style::DropDown) {
        SetCaptionText(text);
        return;
    }
    const LRESULT found = SendMessageW(handle_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(win32::to_utf16(text).c_str()));
    SendMessageW(handle_, CB_SETCURSEL,
                 found == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(found), 0);
}

void TComboBox::SetBoundsOfBox(int left, int top, int width, int height) {
    // The window's height includes the dropped-down list; the closed box's height follows the
    // height of its selection field, which is set until the closed box has the height asked for.
    const int itemHeight = static_cast<int>(SendMessageW(handle_, CB_GETITEMHEIGHT, 0, 0));
    SetBounds(left, top, width, height + 8 * std::max(itemHeight, 1) + 2);
    // Each attempt corrects the field height asked for by what the closed box still lacks.
    int asked =
        static_cast<int>(SendMessageW(handle_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 4; ++attempt) {
        RECT closed;
        GetWindowRect(handle_, &closed);
        const int difference = height - (closed.bottom - closed.top);
        if (difference == 0 || asked + difference <= 0)
            break;
        asked += difference;
        SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), asked);
    }
}

bool TComboBox::Notified(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT *>(lparam));
        return true;
    }
    if (message != WM_COMMAND)
        return false;
    const WORD code = HIWORD(wparam);
    if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        Fire(OnChange);
        return true;
    }
    return false;
}

void SetBounds(TComboBox *box, int left, int top, int width, int height) {
    box->SetBoundsOfBox(left, top, width, height);
}

}  // namespace vcl
