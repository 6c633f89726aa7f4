// The control base on the system's own windows: the control's window is the
// notification target itself (the device library sends to it from its reader
// thread), painted through OnDraw on a pixel buffer copied to the window in
// one piece.
#include <windows.h>

#include <vector>

#include "activex/control_base.h"
#include "activex/dib_win32.h"

namespace activex {
namespace {

constexpr wchar_t kClassName[] = L"Qdr615ControlWindow";
// The screen's own size until a host gives it one.
constexpr int kDefaultWidth = 512;
constexpr int kDefaultHeight = 256;

// One class for every control of this module; unregistered with the last
// window, so that an unloaded module leaves no class behind.
int g_windows = 0;

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

}  // namespace

intptr_t __stdcall ControlBase::WindowThunk(HWND window, unsigned message, uintptr_t wparam,
                                            intptr_t lparam) {
    if (message == WM_NCCREATE) {
        const auto *create = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *self = reinterpret_cast<ControlBase *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    switch (message) {
        case WM_PAINT:
            self->Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // every paint covers the whole window
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            SetFocus(window);  // so that the menu key and Shift+F10 reach it
            break;
        case WM_CONTEXTMENU:
            if (self->on_context_menu) {
                POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
                if (lparam == -1) {  // from the keyboard: the window's middle
                    RECT client{};
                    GetClientRect(window, &client);
                    at = {client.right / 2, client.bottom / 2};
                    ClientToScreen(window, &at);
                }
                self->on_context_menu({at.x, at.y});
                return 0;
            }
            break;
        default:
            if (message >= WM_USER && message < 0x8000) {
                // The library's notifications, while the gate is open.
                return self->notifications_open_ ? self->WindowProc(message, wparam, lparam) : 0;
            }
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

ControlBase::ControlBase() {
    const HINSTANCE module = ThisModule();
    if (g_windows++ == 0) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = reinterpret_cast<WNDPROC>(&WindowThunk);
        window_class.hInstance = module;
        window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        window_class.lpszClassName = kClassName;
        RegisterClassW(&window_class);
    }
    // Out of place until a host shows it: hidden under the message-only parent.
    window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, kDefaultWidth,
                              kDefaultHeight, HWND_MESSAGE, nullptr, module, this);
}

ControlBase::~ControlBase() {
    notifications_open_ = false;
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (--g_windows == 0) {
        UnregisterClassW(kClassName, ThisModule());
    }
}

HWND ControlBase::GetWindow() const {
    return window_;
}

HWND ControlBase::GetWindowHandle() {
    return window_;
}

void ControlBase::OpenNotifications() {
    notifications_open_ = true;
}

void ControlBase::CloseNotifications() {
    // A sender already inside a handler finishes it; the library's
    // disconnect releases one still waiting.
    notifications_open_ = false;
}

void ControlBase::ShowInPlace(HWND parent, const gdi::Rect &where) {
    if (window_ == nullptr) {
        return;
    }
    SetParent(window_, parent);
    SetWindowPos(window_, nullptr, where.left, where.top, where.right - where.left,
                 where.bottom - where.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void ControlBase::HideInPlace() {
    if (window_ != nullptr) {
        ShowWindow(window_, SW_HIDE);
        SetParent(window_, HWND_MESSAGE);
    }
}

void ControlBase::RepaintNow() {
    if (window_ != nullptr && IsWindowVisible(window_)) {
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    if (on_view_change) {
        on_view_change();
    }
}

void ControlBase::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    RECT client{};
    GetClientRect(window_, &client);
    if (dc != nullptr) {
        DrawToDevice(
            dc, {0, 0}, {client.right, client.bottom},
            {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom});
    }
    EndPaint(window_, &paint);
}

void ControlBase::DrawToDevice(HDC dc, gdi::Point at, gdi::Point size, const gdi::Rect &invalid) {
    const int width = size.x;
    const int height = size.y;
    if (width <= 0 || height <= 0) {
        return;
    }
    std::vector<gdi::Pixel> pixels(static_cast<size_t>(width) * height, gdi::kBlackPixel);
    gdi::Surface surface(pixels.data(), width, height, width);
    OnDraw(&surface, {0, 0, width, height}, invalid);
    const BITMAPINFO info = TopDownDib32(width, height);
    SetDIBitsToDevice(dc, at.x, at.y, width, height, 0, 0, 0, height, pixels.data(), &info,
                      DIB_RGB_COLORS);
}

gdi::Point ControlBase::WindowSize() const {
    RECT rect{};
    if (window_ == nullptr || !GetWindowRect(window_, &rect)) {
        return {0, 0};
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void ControlBase::ResizeWindow(int width, int height) {
    if (window_ != nullptr) {
        SetWindowPos(window_, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace activex
