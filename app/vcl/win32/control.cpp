/*
 * Holds the Win32 base of the components: the module handle, the form font and text measuring, the
 * container window class, and TControl and TWinControl. A TControl joins its parent when it is
 * built, creates its window through CreateHandle, and links the window to itself with a window
 * property that FromHandle reads. Containers, of the registered class or subclassed by
 * SubclassAsContainer, pass command, draw-item and scroll messages to the child component's
 * Notified through RouteToChild. Enabled state combines along the parent chain and is pushed from
 * each container down to its children.
 */
#include "vcl/win32/controls.h"

#include <commctrl.h>

#include "vcl/win32/component.h"

namespace vcl {

HINSTANCE Instance() {
    // Passing null yields the executable's own module, used when registering and creating windows.
    return GetModuleHandleW(nullptr);
}

void Fit(TControl *control, int width, int height) {
    // Bounds is in parent client coordinates, as SetBounds takes, so the control stays where it
    // is.
    const RECT place = control->Bounds();
    control->SetBounds(place.left, place.top, width, height);
}

namespace {

// Paints what a container of our class paints itself: a panel's bevel.
void PaintContainer(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Only a panel with the LoweredInner bevel gets an edge; for any other container, BeginPaint
    // and EndPaint just validate the area.
    if (auto *panel = dynamic_cast<TPanel *>(TControl::FromHandle(window));
        panel && panel->PanelBevel() == TPanel::Bevel::LoweredInner) {
        RECT client;
        GetClientRect(window, &client);
        DrawEdge(dc, &client, BDR_SUNKENINNER, BF_RECT);
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK ContainerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    LRESULT result = 0;
    // A child's notification is handled first; anything it does not claim falls through.
    if (TWinControl::RouteToChild(message, wparam, lparam, result))
        return result;
    if (message == WM_PAINT) {
        PaintContainer(window);
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_BTNFACE));
        // Returning TRUE tells the system the background has been erased.
        return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

std::u16string ToUtf16(const String &text) {
    const std::wstring wide = win32::to_utf16(text);
    // Each wchar_t unit is copied into a char16_t; on Windows both are UTF-16 units.
    return std::u16string(wide.begin(), wide.end());
}

namespace {

// The font lives as long as the program.
struct OwnedFont {
    HFONT font;
    OwnedFont()
        : font(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg")) {}
    ~OwnedFont() { DeleteObject(font); }
};
}  // namespace

HFONT FormFont() {
    // The font is created on the first call and deleted at program exit by OwnedFont's destructor.
    static OwnedFont font;
    return font.font;
}

SIZE TextExtent(HFONT font, const std::wstring &text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    std::wstring shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An ampersand followed by another character is dropped and that character kept, so "&&"
        // counts as one ampersand and "&Open" as "Open". A trailing ampersand is kept.
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;  // a mnemonic marker takes no room
        shown += text[i];
    }
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    // For text with nothing to show, the height is taken from the font's metrics, so an empty
    // caption still has a line height.
    if (shown.empty()) {
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        size.cy = metrics.tmHeight;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

const wchar_t *ContainerClass() {
    // Registration runs once, on the first call; if it fails the atom is 0 and every call returns
    // null.
    static const ATOM atom = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ContainerWindowProc;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        // Class brushes name a system colour as its index plus one.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = L"Qdr615Container";
        return RegisterClassExW(&windowClass);
    }();
    return atom ? L"Qdr615Container" : nullptr;
}

// --- TControl ---------------------------------------------------------------------------------

TControl::TControl(TWinControl *parent) : parent_(parent) {
    // The parent's children_ list takes the control; the parent's destructor removes children
    // newest first.
    if (parent_)
        parent_->Adopt(this);
}

TControl::~TControl() {
    if (handle_) {
        // Removing the property first means FromHandle no longer finds this component while its
        // window is destroyed.
        RemovePropW(handle_, kComponentProp);
        DestroyWindow(handle_);
    }
}

TControl *TControl::FromHandle(HWND window) {
    return window ? static_cast<TControl *>(GetPropW(window, kComponentProp)) : nullptr;
}

void TControl::CreateHandle(const wchar_t *windowClass, const String &text, DWORD style,
                            DWORD exStyle) {
    HWND parentWindow = parent_ ? parent_->Handle() : nullptr;
    // With a parent window the control becomes a visible child clipped against its siblings;
    // without one it is a top-level window.
    if (parentWindow)
        style |= WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    // The window is created at 0,0 with zero size; SetBounds places it later.
    HWND window = CreateWindowExW(exStyle, windowClass, win32::to_utf16(text).c_str(), style, 0, 0,
                                  0, 0, parentWindow, nullptr, Instance(), nullptr);
    AttachHandle(window);
}

void TControl::AttachHandle(HWND window) {
    handle_ = window;
    if (!handle_)
        return;
    // FromHandle reads this property. The form font and the combined enabled state are applied at
    // once.
    SetPropW(handle_, kComponentProp, this);
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
    UpdateEnabled();
}

bool TControl::EffectivelyEnabled() const {
    // The control is disabled if it or any ancestor is disabled; for example, an enabled button on
    // a disabled panel stays disabled.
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

RECT TControl::Bounds() const {
    RECT place{};
    if (!handle_)
        return place;
    // GetWindowRect gives screen coordinates; mapping both corners into the parent's client area
    // gives what SetBounds takes.
    GetWindowRect(handle_, &place);
    if (HWND parent = GetParent(handle_))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT *>(&place), 2);
    return place;
}

String TControl::Caption() const {
    if (!handle_)
        return {};
    // The buffer has room for the terminator and is then trimmed to the count actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return win32::to_utf8(text);
}

void TControl::SetCaptionText(const String &caption) {
    if (handle_)
        SetWindowTextW(handle_, win32::to_utf16(caption).c_str());
}

bool TControl::Notified(UINT, WPARAM, LPARAM) {
    // By default a message is not handled and is left to the container's own processing.
    return false;
}

// --- TWinControl ------------------------------------------------------------------------------

TWinControl::~TWinControl() {
    // Children first, newest first, while this window still exists.
    while (!children_.empty())
        children_.pop_back();
}

void TWinControl::Adopt(TControl *child) {
    children_.emplace_back(child);
}

void TWinControl::UpdateEnabled() {
    TControl::UpdateEnabled();
    // The change reaches each child, whose EffectivelyEnabled now sees this container's state.
    for (const auto &child : children_)
        child->UpdateEnabled();
}

bool TWinControl::RouteToChild(UINT message, WPARAM wparam, LPARAM lparam, LRESULT &result) {
    TControl *child = nullptr;
    // A draw-item message names its control in DRAWITEMSTRUCT, while command and scroll messages
    // carry it in lparam; other messages find no child.
    if (message == WM_DRAWITEM)
        child = FromHandle(reinterpret_cast<DRAWITEMSTRUCT *>(lparam)->hwndItem);
    else if (message == WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL)
        child = FromHandle(reinterpret_cast<HWND>(lparam));
    if (!child || !child->Notified(message, wparam, lparam))
        return false;
    // A handled draw-item message returns TRUE; the others return 0.
    result = message == WM_DRAWITEM ? TRUE : 0;
    return true;
}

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
            SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNTEXT));
            // The returned brush paints the backgrounds of static and button children in the face
            // colour.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        default:
            break;
    }
    // A click the clicked child did not claim is offered to the container, if it is a radio group,
    // as a click on one of its items.
    if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED)
        if (auto *group = dynamic_cast<TRadioGroup *>(reinterpret_cast<TWinControl *>(data));
            group && group->NotifiedByItem(reinterpret_cast<HWND>(lparam)))
            return 0;
    // Everything else goes to the window's own procedure.
    return DefSubclassProc(window, message, wparam, lparam);
}

void TWinControl::SubclassAsContainer() {
    // This component is stored as the subclass data, and ContainerProc reads it back as `data`.
    if (handle_)
        SetWindowSubclass(handle_, ContainerProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

}  // namespace vcl
