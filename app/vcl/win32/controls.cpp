/*
 * Wraps Win32 windows in component classes. Each control creates or attaches a window and stores a
 * pointer to itself as a window property, so a parent's window procedure can map a child handle
 * back to its object. Notifications that Windows sends to the parent (WM_COMMAND, WM_DRAWITEM,
 * scroll messages) go through RouteToChild to the child's Notified override, which updates the
 * child's state and fires its events. A control is constructed with a parent whose window must
 * already exist. The parent keeps its children, every control shares one font, and the enabled
 * state cascades down the parent chain. Forms also own timers, a main menu and a queue of posted
 * calls, all dispatched in HandleMessage.
 */
#include "vcl/win32/controls.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

// Name of the window property that holds each window's TControl pointer; AttachHandle sets it,
// FromHandle reads it and the destructor removes it.
constexpr const wchar_t *kComponentProp = L"qdr615.vcl.component";
// Private message a form posts to itself to run its queued calls; WM_APP values lie outside the
// range the system uses.
constexpr UINT kPostedCall = WM_APP + 1;
// Menu command ids start here: the n-th item or separator added to a main menu gets 100 + n.
constexpr UINT kFirstMenuId = 100;

// A null module name yields the executable's own instance, used for class registration and window
// creation.
HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

// Resizes while keeping the current top-left corner, taken in parent client coordinates from
// Bounds.
void Fit(TControl *control, int width, int height) {
    const RECT place = control->Bounds();
    control->SetBounds(place.left, place.top, width, height);
}

// Paints what a container of our class paints itself: a panel's bevel.
void PaintContainer(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Only a panel with the LoweredInner bevel gets an edge; for any other window
    // BeginPaint/EndPaint still validate the area, so WM_PAINT is not sent again.
    if (auto *panel = dynamic_cast<TPanel *>(TControl::FromHandle(window));
        panel && panel->PanelBevel() == TPanel::Bevel::LoweredInner) {
        RECT client;
        GetClientRect(window, &client);
        DrawEdge(dc, &client, BDR_SUNKENINNER, BF_RECT);
    }
    EndPaint(window, &paint);
}

// Window procedure of the registered container class that panels use.
LRESULT CALLBACK ContainerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    // Child notifications come first, so controls placed on a panel receive their clicks, scrolls
    // and owner-draw requests.
    if (TWinControl::RouteToChild(message, wparam, lparam, result))
        return result;
    if (message == WM_PAINT) {
        PaintContainer(window);
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(window, &client);
        // Returning TRUE tells Windows the background is erased, so the face colour is all that
        // shows under the children.
        FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_BTNFACE));
        return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

std::u16string ToUtf16(const String &text) {
    // On Windows wchar_t is 16 bits wide, so each UTF-16 unit copies across unchanged.
    const std::wstring wide = win32::to_utf16(text);
    return std::u16string(wide.begin(), wide.end());
}

namespace {

// The font lives as long as the program.
struct OwnedFont {
    HFONT font;
    // A negative height asks for a character height of 11 logical units rather than a cell height.
    OwnedFont()
        : font(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg")) {}
    ~OwnedFont() { DeleteObject(font); }
};
}  // namespace

HFONT FormFont() {
    // A function-local static: created on the first call and deleted at program exit. Every
    // control shares this handle, so no control may delete it.
    static OwnedFont font;
    return font.font;
}

SIZE TextExtent(HFONT font, const std::wstring &text) {
    // Measures on the screen's DC. Each '&' that has a following character is dropped and the
    // character after it is kept: "&File" is measured as "File", "a&&b" as "a&b". A trailing '&'
    // stays.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    std::wstring shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;  // a mnemonic marker takes no room
        shown += text[i];
    }
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    // Empty text has no height of its own, so the font's line height is used and an empty caption
    // still measures one line tall.
    if (shown.empty()) {
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        size.cy = metrics.tmHeight;
    }
    // The old object is selected back before the shared screen DC is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

const wchar_t *ContainerClass() {
    // Registers the class once, on first use. If registration fails this returns nullptr,
    // CreateWindowExW then fails and the control's handle stays null.
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ContainerWindowProc;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // Win32 convention: a system colour index plus one stands for that colour's brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = L"Qdr615Container";
        return RegisterClassExW(&windowClass);
    }();
    return atom ? L"Qdr615Container" : nullptr;
}

// --- TControl ---------------------------------------------------------------------------------

TControl::TControl(TWinControl *parent) : parent_(parent) {
    // Registers with the parent before the derived constructor creates the window. The parent then
    // holds the control and destroys it together with itself.
    if (parent_)
        parent_->Adopt(this);
}

TControl::~TControl() {
    if (handle_) {
        // The property goes before the window, so messages sent during DestroyWindow no longer map
        // this handle to an object being destroyed.
        RemovePropW(handle_, kComponentProp);
        DestroyWindow(handle_);
    }
}

TControl *TControl::FromHandle(HWND window) {
    // A null window, or one without the property, yields nullptr.
    return window ? static_cast<TControl *>(GetPropW(window, kComponentProp)) : nullptr;
}

void TControl::CreateHandle(const wchar_t *windowClass, const String &text, DWORD style,
                            DWORD exStyle) {
    // Without a parent window the style stays as given (a top-level window); children get WS_CHILD
    // and are visible from the start.
    HWND parentWindow = parent_ ? parent_->Handle() : nullptr;
    if (parentWindow)
        style |= WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    // Every window starts at 0,0 with zero size, and callers place it afterwards with SetBounds or
    // SetPlace.
    HWND window = CreateWindowExW(exStyle, windowClass, win32::to_utf16(text).c_str(), style, 0, 0,
                                  0, 0, parentWindow, nullptr, Instance(), nullptr);
    AttachHandle(window);
}

void TControl::AttachHandle(HWND window) {
    handle_ = window;
    // A failed creation leaves handle_ null, and the methods that check handle_ then do nothing.
    if (!handle_)
        return;
    SetPropW(handle_, kComponentProp, this);
    // FALSE: the font is set without redrawing, since the window has no size yet.
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
    UpdateEnabled();
}

// Walks up the parent chain: an enabled control inside a disabled panel counts as disabled.
bool TControl::EffectivelyEnabled() const {
    for (const TControl *control = this; control; control = control->parent_)
        if (!control->enabled_)
            return false;
    return true;
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    UpdateEnabled();
}

void TControl::UpdateEnabled() {
    // EnableWindow takes the combined state, so a control's own flag never re-enables it under a
    // disabled ancestor.
    if (handle_)
        EnableWindow(handle_, EffectivelyEnabled());
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (handle_)
        SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::SetPlace(int left, int top) {
    if (handle_)
        SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

// Converts the screen rectangle into the parent's client coordinates, so the result can be passed
// back to SetBounds. A top-level window stays in screen coordinates, and without a handle the
// rectangle is empty.
RECT TControl::Bounds() const {
    RECT place{};
    if (!handle_)
        return place;
    GetWindowRect(handle_, &place);
    if (HWND parent = GetParent(handle_))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT *>(&place), 2);
    return place;
}

String TControl::Caption() const {
    if (!handle_)
        return {};
    // One extra character for the terminator. The resize then keeps only what GetWindowTextW
    // actually copied, since the length it reports can overestimate.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return win32::to_utf8(text);
}

void TControl::SetCaptionText(const String &caption) {
    if (handle_)
        SetWindowTextW(handle_, win32::to_utf16(caption).c_str());
}

// The default leaves every notification unhandled, and the parent's default processing runs.
bool TControl::Notified(UINT, WPARAM, LPARAM) {
    return false;
}

// --- TWinControl ------------------------------------------------------------------------------

TWinControl::~TWinControl() {
    // Children first, newest first, while this window still exists.
    while (!children_.empty())
        children_.pop_back();
}

// The parent keeps the child in creation order, and its destructor removes the newest first.
void TWinControl::Adopt(TControl *child) {
    children_.emplace_back(child);
}

// Disabling a container disables its descendants through EffectivelyEnabled; enabling it again
// restores only those whose own flag is set.
void TWinControl::UpdateEnabled() {
    TControl::UpdateEnabled();
    for (const auto &child : children_)
        child->UpdateEnabled();
}

// Finds the sending control: for WM_DRAWITEM it is named in the DRAWITEMSTRUCT, for the others it
// is the control handle in lparam. Menu and accelerator commands, and window scroll bars, have
// lparam 0, which FromHandle maps to nullptr, so they are not routed.
bool TWinControl::RouteToChild(UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
    TControl *child = nullptr;
    if (message == WM_DRAWITEM)
        child = FromHandle(reinterpret_cast<DRAWITEMSTRUCT *>(lparam)->hwndItem);
    else if (message == WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL)
        child = FromHandle(reinterpret_cast<HWND>(lparam));
    if (!child || !child->Notified(message, wparam, lparam))
        return false;
    // A handled WM_DRAWITEM must return TRUE; the other messages return 0.
    result = message == WM_DRAWITEM ? TRUE : 0;
    return true;
}

// Subclass procedure of group boxes and radio groups; data is the TWinControl pointer given to
// SetWindowSubclass.
LRESULT CALLBACK TWinControl::ContainerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR, DWORD_PTR data) {
    LRESULT result = 0;
    if (RouteToChild(message, wparam, lparam, result))
        return result;
    switch (message) {
        case WM_ERASEBKGND: {
            // A group box draws only its frame and caption: the face colour goes under them.
            RECT client;
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_BTNFACE));
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // Labels, check boxes and radio buttons on the box draw on the face colour with button
            // text. The returned brush is a system brush and is never deleted.
            SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        default:
            break;
    }
    // A radio group's buttons are bare windows without a TControl, so RouteToChild cannot find
    // them and the group matches them itself.
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED)
        if (auto *group = dynamic_cast<TRadioGroup *>(reinterpret_cast<TWinControl *>(data));
            group && group->NotifiedByItem(reinterpret_cast<HWND>(lparam)))
            return 0;
    return DefSubclassProc(window, message, wparam, lparam);
}

void TWinControl::SubclassAsContainer() {
    // Subclass id 1, with this object as reference data for ContainerProc.
    if (handle_)
        SetWindowSubclass(handle_, ContainerProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// --- Containers -------------------------------------------------------------------------------

TPanel::TPanel(Bevel bevel, TWinControl *parent) : TWinControl(parent), bevel_(bevel) {
    // WS_CLIPCHILDREN keeps the panel's bevel and background painting from drawing over its
    // children.
    CreateHandle(ContainerClass(), "", WS_CLIPCHILDREN);
}

TGroupBox::TGroupBox(const String &caption, TWinControl *parent) : TWinControl(parent) {
    CreateHandle(L"BUTTON", caption, BS_GROUPBOX | WS_CLIPCHILDREN);
    // Subclassing lets the group box's children send their notifications through RouteToChild,
    // like children on a panel.
    SubclassAsContainer();
}

// --- TLabel -----------------------------------------------------------------------------------

TLabel::TLabel(const String &caption, TWinControl *parent) : TControl(parent) {
    CreateHandle(L"STATIC", caption, SS_LEFT | SS_NOPREFIX);
    // Sizes the label to its caption, measured in the form font.
    FitToCaption();
}

void TLabel::SetCaption(const String &caption) {
    // An unchanged caption skips the resize and the repaint.
    if (caption == Caption())
        return;
    SetCaptionText(caption);
    FitToCaption();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitToCaption();
}

void TLabel::SetRightAligned(bool right) {
    rightAligned_ = right;
    // Replaces the alignment bits in the window style and repaints. The size is left alone;
    // FitToCaption later keeps the right edge when right-aligned.
    LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    style = (style & ~static_cast<LONG_PTR>(SS_LEFT | SS_RIGHT)) | (right ? SS_RIGHT : SS_LEFT);
    SetWindowLongPtrW(handle_, GWL_STYLE, style);
    InvalidateRect(handle_, nullptr, TRUE);
}

void TLabel::FitToCaption() {
    if (!autoSize_ || !handle_)
        return;
    // When right-aligned the right edge stays put: right 200 and a width of 50 give left 150.
    // Otherwise the left edge stays.
    const SIZE size = TextExtent(FormFont(), win32::to_utf16(Caption()));
    const RECT place = Bounds();
    if (rightAligned_)
        SetBounds(place.right - size.cx, place.top, size.cx, size.cy);
    else
        SetBounds(place.left, place.top, size.cx, size.cy);
    InvalidateRect(handle_, nullptr, TRUE);
}

// --- TScrollBar -------------------------------------------------------------------------------

TScrollBar::TScrollBar(Orientation kind, TWinControl *parent) : TControl(parent), kind_(kind) {
    CreateHandle(L"SCROLLBAR", "", kind == Orientation::Vertical ? SBS_VERT : SBS_HORZ);
    // Pushes the initial range and position into the new window.
    Apply();
}

void TScrollBar::Apply() {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL disables the bar when the range is empty instead of hiding it.
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE | SIF_DISABLENOSCROLL;
    info.nMin = min_;
    info.nMax = max_;
    info.nPage = 0;  // no page size: the thumb keeps its size
    info.nPos = position_;
    SetScrollInfo(handle_, SB_CTL, &info, TRUE);
}

void TScrollBar::SetPosition(int position) {
    // Clamps into the range: with 0..10, 15 becomes 10. OnChange fires only on a real change,
    // whether the user or the program moved the bar.
    position = std::clamp(position, min_, max_);
    if (position == position_)
        return;
    position_ = position;
    Apply();
    Fire(OnChange);
}

void TScrollBar::SetRange(int min, int max) {
    min_ = min;
    // A maximum below the minimum is raised to it: SetRange(5, 2) gives 5..5. OnChange fires only
    // when the clamp moves the position.
    max_ = std::max(min, max);
    const int kept = std::clamp(position_, min_, max_);
    const bool moved = kept != position_;
    position_ = kept;
    Apply();
    if (moved)
        Fire(OnChange);
}

// SB_LINEUP/SB_LINEDOWN share their values with SB_LINELEFT/SB_LINERIGHT, so one switch serves
// both orientations. SetPosition clamps every step: position 3 with a small change of 5 gives -2,
// then 0.
bool TScrollBar::Notified(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_HSCROLL && message != WM_VSCROLL)
        return false;
    int position = position_;
    switch (LOWORD(wparam)) {
        case SB_LINEUP:
            position -= smallChange_;
            break;
        case SB_LINEDOWN:
            position += smallChange_;
            break;
        case SB_PAGEUP:
            position -= largeChange_;
            break;
        case SB_PAGEDOWN:
            position += largeChange_;
            break;
        case SB_TOP:
            position = min_;
            break;
        case SB_BOTTOM:
            position = max_;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            // The thumb position comes from SIF_TRACKPOS, which holds the full int, rather than
            // from the 16-bit HIWORD of wparam.
            info.fMask = SIF_TRACKPOS;
            GetScrollInfo(handle_, SB_CTL, &info);
            position = info.nTrackPos;
            break;
        }
        default:
            // SB_ENDSCROLL and other codes are consumed without moving the bar.
            return true;
    }
    SetPosition(position);
    return true;
}

// --- TSpeedButton -----------------------------------------------------------------------------

TSpeedButton::TSpeedButton(TWinControl *parent) : TControl(parent) {
    // A push-like check box that does not toggle itself: its checked state only changes through
    // SetDown.
    CreateHandle(L"BUTTON", "", BS_CHECKBOX | BS_PUSHLIKE);
}

void TSpeedButton::SetGroupIndex(int index) {
    groupIndex_ = index;
    // A button that is down when it joins a group releases the others in that group.
    if (groupIndex_ != 0 && down_)
        ReleaseGroupSiblings();
}

void TSpeedButton::SetDown(bool down) {
    // With group index 0, SetDown(true) still leaves the button unchecked.
    if (groupIndex_ == 0)
        down = false;  // outside a group a speed button never stays down
    down_ = down;
    SendMessageW(handle_, BM_SETCHECK, down ? BST_CHECKED : BST_UNCHECKED, 0);
    if (down)
        ReleaseGroupSiblings();
}

// Inside a group an up button goes down, and a down button goes up only when allowAllUp_ allows
// it. OnClick fires in every case, for ungrouped buttons as well.
void TSpeedButton::Click() {
    if (groupIndex_ != 0) {
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
    }
    Fire(OnClick);
}

bool TSpeedButton::Notified(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return false;
    Click();
    return true;
}

void TSpeedButton::ReleaseGroupSiblings() {
    // Looks only at siblings under the same parent that are speed buttons with the same group
    // index. It sets their state directly, so they fire no events.
    if (!parent_)
        return;
    for (const auto &child : parent_->Children()) {
        auto *other = dynamic_cast<TSpeedButton *>(child.get());
        if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
            other->down_ = false;
            SendMessageW(other->handle_, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// --- TComboBox --------------------------------------------------------------------------------

// The editable box draws its list itself, each item's note beside its name; the strings it keeps
// are the bare names, so its edit field and its selection's text are the name alone.
TComboBox::TComboBox(Style style, TWinControl *parent) : TControl(parent), style_(style) {
    // The drop-down list is drawn by the system; the editable box is owner-drawn with fixed row
    // heights and keeps its strings.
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
    // The gap between a name and its note is the width of "MM" in the form font.
    return TextExtent(FormFont(), L"MM").cx;
}

namespace {

// The text of item `index` as the box keeps it.
std::wstring ItemText(HWND window, int index) {
    const LRESULT length = SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // An index outside the list gives CB_ERR and an empty string.
    if (length == CB_ERR)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    // Drops the terminator that CB_GETLBTEXT wrote.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

// A box narrower than its items: the drop-down list shows them whole, notes included.
void TComboBox::FitDropDownToItems() {
    // Each item's width is its name plus the gap and its note: a name of 60 px with a 40 px note
    // and a 20 px gap gives 120. The widest item plus 8 px of padding plus a vertical scroll bar's
    // width sets the list width, for every style.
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
    // Items without notes.
    SetItems(items, StringList());
}

void TComboBox::SetItems(const StringList &items, const StringList &notes) {
    // None of the styles has CBS_SORT, so items keep the order given and index i in the box
    // matches notes_[i].
    SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
    for (const String &item : items)
        SendMessageW(handle_, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(win32::to_utf16(item).c_str()));
    // notes_ always has one entry per item: missing notes become empty and extra notes are
    // dropped. Three items with one note give {note, "", ""}.
    notes_.assign(items.size(), String());
    // Only the editable box draws notes; the others keep them for their owner.
    for (std::size_t i = 0; i < notes_.size() && i < notes.size(); ++i)
        notes_[i] = notes[i];
    FitDropDownToItems();
}

void TComboBox::DrawItem(const DRAWITEMSTRUCT &item) const {
    // Called for each row of the editable box through WM_DRAWITEM.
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
    // The name comes from the box's own strings and the note from notes_ by the same index.
    const std::wstring name = ItemText(handle_, index);
    RECT place = item.rcItem;
    place.left += 2;
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    DrawTextW(item.hDC, name.c_str(), static_cast<int>(name.size()), &place, format);
    if (const std::wstring note = win32::to_utf16(ItemNote(index)); !note.empty()) {
        // The note starts after the measured name plus the gap, the same measure
        // FitDropDownToItems uses.
        place.left += TextExtent(FormFont(), name).cx + NoteGap();
        // The note is secondary: in the colour of grey text, unless the row is highlighted.
        SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
        DrawTextW(item.hDC, note.c_str(), static_cast<int>(note.size()), &place, format);
    }
    // Restores the DC's colour, mode and font in the reverse order of setting them.
    SetTextColor(item.hDC, oldColour);
    SetBkMode(item.hDC, oldMode);
    SelectObject(item.hDC, oldFont);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

String TComboBox::ItemNote(int index) const {
    // An index out of range, including -1, gives an empty note.
    return index >= 0 && static_cast<std::size_t>(index) < notes_.size()
               ? notes_[static_cast<std::size_t>(index)]
               : String();
}

int TComboBox::ItemCount() const {
    return static_cast<int>(SendMessageW(handle_, CB_GETCOUNT, 0, 0));
}

int TComboBox::ItemIndex() const {
    const LRESULT index = SendMessageW(handle_, CB_GETCURSEL, 0, 0);
    // -1 when nothing is selected.
    return index == CB_ERR ? -1 : static_cast<int>(index);
}

void TComboBox::SetItemIndex(long long index) {
    // The range check runs on the long long before the narrowing cast; any index out of range,
    // including -1, clears the selection.
    const bool valid = index >= 0 && index < ItemCount();
    SendMessageW(handle_, CB_SETCURSEL,
                 valid ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1), 0);
}

String TComboBox::Text() const {
    // For the editable box this is the edit field's text; for the list it is the selected item's
    // text.
    return Caption();
}

void TComboBox::SetText(const String &text) {
    if (style_ == Style::DropDown) {
        SetCaptionText(text);
        return;
    }
    // A wparam of -1 searches the whole list from the start for an exact, case-insensitive match;
    // no match clears the selection.
    const LRESULT found = SendMessageW(handle_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(win32::to_utf16(text).c_str()));
    SendMessageW(handle_, CB_SETCURSEL,
                 found == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(found), 0);
}

void TComboBox::SetBoundsOfBox(int left, int top, int width, int height) {
    // The window's height includes the dropped-down list; the closed box's height follows the
    // height of its selection field, which is set until the closed box has the height asked for.
    const int itemHeight = static_cast<int>(SendMessageW(handle_, CB_GETITEMHEIGHT, 0, 0));
    // Leaves room for eight rows of the dropped list plus 2 px: a height of 21 with 15 px rows
    // gives 21 + 120 + 2 = 143.
    SetBounds(left, top, width, height + 8 * std::max(itemHeight, 1) + 2);
    // Each attempt corrects the field height asked for by what the closed box still lacks.
    int asked =
        static_cast<int>(SendMessageW(handle_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    // Example: the field asks 18, the closed box is 24 and 21 was wanted, so the difference is -3
    // and 15 is asked. The loop stops once the height matches, after four attempts, or before a
    // height of zero or below.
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
        // Only the owner-drawn editable box sends WM_DRAWITEM.
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT *>(lparam));
        return true;
    }
    if (message != WM_COMMAND)
        return false;
    const WORD code = HIWORD(wparam);
    // Both a new selection and typing in the edit field fire OnChange; other combo box
    // notifications go to default processing.
    if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        Fire(OnChange);
        return true;
    }
    return false;
}

// Free overload for combo boxes: sizes the closed box through SetBoundsOfBox instead of the plain
// window bounds.
void SetBounds(TComboBox *box, int left, int top, int width, int height) {
    box->SetBoundsOfBox(left, top, width, height);
}

// --- TCheckBox --------------------------------------------------------------------------------

TCheckBox::TCheckBox(const String &caption, TWinControl *parent) : TControl(parent) {
    // BS_CHECKBOX does not toggle itself: Notified flips the state through SetChecked. BS_LEFTTEXT
    // puts the caption left of the box.
    CreateHandle(L"BUTTON", caption, BS_CHECKBOX | BS_LEFTTEXT | WS_TABSTOP);
}

void TCheckBox::SetChecked(bool checked) {
    // OnClick fires only on a real change, whether from a click or from the program.
    if (checked == checked_)
        return;
    checked_ = checked;
    SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Fire(OnClick);
}

bool TCheckBox::Notified(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return false;
    SetChecked(!checked_);
    return true;
}

// --- TRadioGroup ------------------------------------------------------------------------------

namespace {
// Layout constants of the radio group in pixels: the top offset of the first button and the side
// margin.
constexpr int kCaptionHeight = 14;  // room left for the group box caption
constexpr int kItemIndent = 8;
}  // namespace

TRadioGroup::TRadioGroup(const String &caption, TWinControl *parent) : TWinControl(parent) {
    CreateHandle(L"BUTTON", caption, BS_GROUPBOX | WS_CLIPCHILDREN);
    // Subclassing routes the radio buttons' BN_CLICKED through ContainerProc to NotifiedByItem.
    SubclassAsContainer();
}

void TRadioGroup::SetItems(const StringList &items) {
    // Rebuilding drops the selection to -1 without firing OnClick.
    for (HWND button : buttons_)
        DestroyWindow(button);
    buttons_.clear();
    index_ = -1;
    for (const String &item : items) {
        // Non-automatic radio buttons: their checks are set only in SetItemIndex. They are bare
        // windows, so their font and enabled state are set here directly.
        HWND button = CreateWindowExW(0, L"BUTTON", win32::to_utf16(item).c_str(),
                                      WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, 0, 0, 0, 0, handle_,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
        EnableWindow(button, EffectivelyEnabled());
        buttons_.push_back(button);
    }
    Arrange();
}

void TRadioGroup::UpdateEnabled() {
    // The buttons are not in children_, so the base class cascade does not reach them.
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
    // The buttons share the client height below the caption, less 4 px: a height of 100 with 3
    // items gives rows of 27 at 14, 41 and 68.
    const int rowHeight = (client.bottom - kCaptionHeight - 4) / count;
    for (int i = 0; i < count; ++i)
        SetWindowPos(buttons_[static_cast<std::size_t>(i)], nullptr, kItemIndent,
                     kCaptionHeight + i * rowHeight, client.right - 2 * kItemIndent, rowHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TRadioGroup::SetItemIndex(long long index) {
    // An index out of range becomes -1, and the same index again does nothing. OnClick fires only
    // when an item ends up selected.
    const int next = index >= 0 && index < ItemCount() ? static_cast<int>(index) : -1;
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
        // Only the selected button, or the first when none is selected, keeps WS_TABSTOP, so Tab
        // enters the group once.
        const bool stop = i == (index_ >= 0 ? index_ : 0);
        SetWindowLongPtrW(item, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

void TRadioGroup::ClickItem(int index) {
    SetItemIndex(index);
}

// A handle that is not one of this group's buttons returns false, and the default subclass
// processing continues.
bool TRadioGroup::NotifiedByItem(HWND item) {
    const auto found = std::find(buttons_.begin(), buttons_.end(), item);
    if (found == buttons_.end())
        return false;
    ClickItem(static_cast<int>(found - buttons_.begin()));
    return true;
}

// --- TShape, TImage ---------------------------------------------------------------------------

TShape::TShape(Color brush, TWinControl *parent) : TControl(parent), brush_(brush) {
    // SS_OWNERDRAW makes the parent send WM_DRAWITEM, which RouteToChild passes to Notified.
    CreateHandle(L"STATIC", "", SS_OWNERDRAW);
}

bool TShape::Notified(UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_DRAWITEM)
        return false;
    const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lparam);
    // Fills the whole item rectangle with the brush colour inside a black outline. The brush is
    // deselected before it is deleted.
    HBRUSH brush = CreateSolidBrush(brush_);
    HGDIOBJ oldBrush = SelectObject(item->hDC, brush);
    HGDIOBJ oldPen = SelectObject(item->hDC, GetStockObject(BLACK_PEN));
    Rectangle(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right,
              item->rcItem.bottom);
    SelectObject(item->hDC, oldPen);
    SelectObject(item->hDC, oldBrush);
    DeleteObject(brush);
    return true;
}

TImage::TImage(TWinControl *parent) : TControl(parent) {
    // SS_NOTIFY is what makes the static control send STN_CLICKED.
    CreateHandle(L"STATIC", "", SS_BITMAP | SS_NOTIFY);
}

TImage::~TImage() {
    // Detaches the bitmap from the window before deleting it.
    if (handle_)
        SendMessageW(handle_, STM_SETIMAGE, IMAGE_BITMAP, 0);
    if (picture_)
        DeleteObject(picture_);
}

// Takes ownership of picture and deletes the previous one after the new one is set; a null picture
// clears the image. With autoSize the control takes the bitmap's size and keeps its position.
void TImage::SetPicture(HBITMAP picture, bool autoSize) {
    HBITMAP old = picture_;
    picture_ = picture;
    SendMessageW(handle_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
    if (old)
        DeleteObject(old);
    if (autoSize && picture_) {
        BITMAP info{};
        GetObjectW(picture_, sizeof info, &info);
        Fit(this, info.bmWidth, info.bmHeight);
    }
}

bool TImage::Notified(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_COMMAND || HIWORD(wparam) != STN_CLICKED)
        return false;
    Fire(OnClick);
    return true;
}

HBITMAP ProgramPicture(const char *name) {
    // Loads a named bitmap resource from the executable as a DIB section; null if it is missing.
    // The caller owns the result, for example by passing it to SetPicture.
    return static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// --- Menu -------------------------------------------------------------------------------------

bool TMenuItem::Enabled() const {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    // FALSE: the item is addressed by command id, not by position.
    GetMenuItemInfoW(menu_, id_, FALSE, &info);
    return (info.fState & MFS_DISABLED) == 0;
}

void TMenuItem::SetEnabled(bool enabled) {
    // MF_GRAYED both disables and greys the item.
    EnableMenuItem(menu_, id_, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Creates an empty menu bar, owned until TForm::MainMenu attaches it to a window.
TMainMenu::TMainMenu() : handle_(CreateMenu()) {}

TMainMenu::~TMainMenu() {
    // A menu set to a window goes with the window.
    if (!attached_)
        DestroyMenu(handle_);
}

TMenu *TMainMenu::AddMenu(const char *caption) {
    // Once appended, the popup belongs to the menu bar; TMenu wraps its handle.
    HMENU popup = CreatePopupMenu();
    AppendMenuW(handle_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                win32::to_utf16(caption).c_str());
    menus_.push_back(std::make_unique<TMenu>(popup, this));
    return menus_.back().get();
}

TMenuItem *TMainMenu::AddItem(TMenu *menu, const char *caption, const TNotifyEvent &onClick) {
    // Ids count every item and separator added so far, so they are unique per menu bar: an item
    // gets 100, a separator 101, the next item 102.
    const UINT id = kFirstMenuId + static_cast<UINT>(items_.size());
    AppendMenuW(menu->Handle(), MF_STRING, id, win32::to_utf16(caption).c_str());
    items_.push_back(std::make_unique<TMenuItem>(menu->Handle(), id, onClick));
    return items_.back().get();
}

TMenuItem *TMainMenu::AddSeparator(TMenu *menu) {
    const UINT id = kFirstMenuId + static_cast<UINT>(items_.size());
    AppendMenuW(menu->Handle(), MF_SEPARATOR, id, nullptr);
    // A separator still takes an id and an empty handler, keeping the ids sequential.
    items_.push_back(std::make_unique<TMenuItem>(menu->Handle(), id, TNotifyEvent{}));
    return items_.back().get();
}

TMenuItem *TMainMenu::Find(UINT id) const {
    // Linear search; an unknown id gives nullptr.
    for (const auto &item : items_)
        if (item->Id() == id)
            return item.get();
    return nullptr;
}

// --- Keyboard focus ---------------------------------------------------------------------------

FocusTarget FocusInside(TControl *control) {
    // Returns the first child in Z order when there is one (a radio group's first button),
    // otherwise the control itself.
    HWND inner = GetWindow(control->Handle(), GW_CHILD);
    return inner ? inner : control->Handle();
}

// Dialog navigation follows Z order among siblings. Each window is placed after the last one
// already placed under the same parent, and the first under a parent goes to the top. Windows
// already placed are skipped: A then B, both in panel P, place P, then A at the top of P, then B
// after A.
void SetTabOrder(const std::vector<FocusTarget> &order) {
    std::vector<HWND> placed;
    std::vector<std::pair<HWND, HWND>> lastInParent;  // parent, its last placed child
    auto place = [&](HWND window) {
        if (std::find(placed.begin(), placed.end(), window) != placed.end())
            return;
        placed.push_back(window);
        HWND parent = GetParent(window);
        auto last = std::find_if(lastInParent.begin(), lastInParent.end(),
                                 [&](const auto &entry) { return entry.first == parent; });
        SetWindowPos(window, last == lastInParent.end() ? HWND_TOP : last->second, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (last == lastInParent.end())
            lastInParent.emplace_back(parent, window);
        else
            last->second = window;
    };
    for (HWND window : order) {
        // A radio group keeps its one tab stop at its selected item.
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        // Radio buttons keep the single tab stop that UpdateTabStop assigns.
        const bool radio =
            (style & BS_TYPEMASK) == BS_RADIOBUTTON || (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        if (!radio)
            SetWindowLongPtrW(window, GWL_STYLE, style | WS_TABSTOP);
        // The containers up to the form, outermost first: Tab goes into them.
        std::vector<HWND> chain{window};
        // Climbs while the parent is a child window, so the top-level form is excluded.
        // WS_EX_CONTROLPARENT lets IsDialogMessage move into the container's children.
        for (HWND up = GetParent(window); up && (GetWindowLongPtrW(up, GWL_STYLE) & WS_CHILD);
             up = GetParent(up)) {
            SetWindowLongPtrW(up, GWL_EXSTYLE,
                              GetWindowLongPtrW(up, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
            chain.push_back(up);
        }
        // Outermost first, so a container is ordered among its siblings before its contents;
        // containers already placed are skipped.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            place(*it);
    }
}

// --- TTimer -----------------------------------------------------------------------------------

TTimer::TTimer(int intervalMs, TForm *owner) : owner_(owner), interval_(intervalMs) {
    // timers_ is the dispatch list for WM_TIMER and ownedTimers_ owns the object; the form's
    // destructor destroys its timers while its window still exists.
    owner_->timers_.push_back(this);
    owner_->ownedTimers_.emplace_back(this);
}

TTimer::~TTimer() {
    // Kills the system timer and leaves the dispatch list, so the owning form must still exist.
    SetEnabled(false);
    auto &timers = owner_->timers_;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // The object's address serves as the timer id, unique among live timers. Without a callback,
    // WM_TIMER reaches the form with this id in wparam.
    const auto id = reinterpret_cast<UINT_PTR>(this);
    if (enabled)
        SetTimer(owner_->Handle(), id, static_cast<UINT>(interval_), nullptr);
    else
        KillTimer(owner_->Handle(), id);
}

// --- TForm ------------------------------------------------------------------------------------

namespace {
// Messages sent during CreateWindowExW get DefWindowProcW; each form switches to FormProc right
// after creation.
const wchar_t *FormClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;  // replaced per window at creation
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        windowClass.lpszClassName = L"Qdr615Form";
        return RegisterClassExW(&windowClass);
    }();
    return atom ? L"Qdr615Form" : nullptr;
}
}  // namespace

TForm::TForm(const char *name, Border border) : TWinControl(nullptr), name_(name) {
    // Single: caption, system menu and minimize box with no sizing border. Any other border gives
    // a frameless popup.
    const DWORD style = border == Border::Single ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                                       WS_MINIMIZEBOX | WS_CLIPCHILDREN
                                                 : WS_POPUP | WS_CLIPCHILDREN;
    CreateHandle(FormClass(), name_, style);
    // Any message before this point, and any message after the property is gone, gets default
    // handling.
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormProc));
}

TForm::~TForm() {
    // Timers go first, while the window and timers_ still exist for KillTimer and the list
    // removal.
    ownedTimers_.clear();
}

LRESULT CALLBACK TForm::FormProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The property set in AttachHandle identifies the form; a window without it gets default
    // handling.
    if (auto *form = dynamic_cast<TForm *>(FromHandle(window)))
        return form->HandleMessage(message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    if (RouteToChild(message, wparam, lparam, result))
        return result;
    switch (message) {
        case WM_COMMAND:
            // Menu commands have lparam 0 and a high word of 0; unknown ids fall through to
            // default handling.
            if (lparam == 0 && HIWORD(wparam) == 0 && menu_) {
                if (TMenuItem *item = menu_->Find(LOWORD(wparam))) {
                    Fire(item->OnClick);
                    return 0;
                }
            }
            break;
        case WM_TIMER:
            for (TTimer *timer : timers_)
                if (reinterpret_cast<UINT_PTR>(timer) == wparam) {
                    Fire(timer->OnTimer);
                    return 0;
                }
            break;
        case kPostedCall: {
            // Swaps the queue out first, so calls that post further calls queue them for a later
            // message instead of extending this loop.
            auto calls = std::exchange(posted_, {});
            for (auto &call : calls)
                call();
            return 0;
        }
        case WM_CLOSE:
            // The close box hides the form rather than destroying it; Close ends the message loop
            // only for the main form.
            Close();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(handle_, message, wparam, lparam);
}

void TForm::Show() {
    // Only the first showing centres the form in the work area, which excludes the taskbar: a work
    // area 1920 wide and a form 600 wide give left 660. Later showings keep the position.
    if (!shownOnce_) {
        shownOnce_ = true;
        RECT place;
        GetWindowRect(handle_, &place);
        const int width = place.right - place.left;
        const int height = place.bottom - place.top;
        RECT work;
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        SetWindowPos(handle_, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    closed_ = false;
    ShowWindow(handle_, SW_SHOW);
    UpdateWindow(handle_);
}

void TForm::Hide() {
    ShowWindow(handle_, SW_HIDE);
}

bool TForm::Visible() const {
    return IsWindowVisible(handle_) != FALSE;
}

void TForm::Close() {
    Hide();
    closed_ = true;
    // PostQuitMessage(0) makes the message loop end with exit code 0.
    if (mainForm_)
        PostQuitMessage(0);
}

bool TForm::HandleKeys(MSG &message) {
    // True when IsDialogMessageW took the message (Tab, arrows, mnemonics); the message loop must
    // then neither translate nor dispatch it.
    return IsDialogMessageW(handle_, &message) != 0;
}

void TForm::PostCall(std::function<void()> call) {
    // Each call runs later, on the form's thread, when the kPostedCall message arrives.
    posted_.push_back(std::move(call));
    PostMessageW(handle_, kPostedCall, 0, 0);
}

TMainMenu *TForm::MainMenu() {
    // Created on first use and set as the window's menu; attached_ leaves its destruction to the
    // window.
    if (!menu_) {
        menu_ = std::make_unique<TMainMenu>();
        SetMenu(handle_, menu_->Handle());
        menu_->attached_ = true;
    }
    return menu_.get();
}

TWinControl *TForm::ClientArea(int width, int height) {
    RECT frame{0, 0, width, height};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE));
    if (GetMenu(handle_))
        DrawMenuBar(handle_);
    // Grows the requested client size by the frame, caption and a single-line menu bar.
    AdjustWindowRectEx(&frame, style, GetMenu(handle_) != nullptr, exStyle);
    SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    // A menu bar that wraps takes more room than one line: grow until the client area fits.
    RECT client;
    GetClientRect(handle_, &client);
    // A wrapped menu bar makes the client area short by its extra lines; the window grows by the
    // shortfall, for example 19 px when 300 was asked and 281 came out.
    if (client.bottom < height) {
        GetWindowRect(handle_, &frame);
        SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left,
                     frame.bottom - frame.top + height - client.bottom,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    // The form itself serves as the parent for the controls of its client area.
    return this;
}

}  // namespace vcl
