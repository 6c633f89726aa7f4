// Windows only: a window that is never shown and exists only to receive
// messages, as the device library's notify_window in tests. Messages from
// WM_USER on go to the handler, on the thread that made the window; a
// SendMessageA from that same thread reaches the handler directly.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

class MessageOnlyWindow {
public:
    using Handler = std::function<void(UINT message, WPARAM wparam, LPARAM lparam)>;

    explicit MessageOnlyWindow(Handler handler) : handler_(std::move(handler)) {
        static const ATOM window_class = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = &MessageOnlyWindow::procedure;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "qdr615_message_only";
            return RegisterClassA(&wc);
        }();
        hwnd_ = CreateWindowExA(0, MAKEINTATOM(window_class), "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~MessageOnlyWindow() { DestroyWindow(hwnd_); }
    MessageOnlyWindow(const MessageOnlyWindow &) = delete;
    MessageOnlyWindow &operator=(const MessageOnlyWindow &) = delete;

    HWND handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        auto *self = reinterpret_cast<MessageOnlyWindow *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self == nullptr || message < WM_USER)
            return DefWindowProcA(hwnd, message, wparam, lparam);
        self->handler_(message, wparam, lparam);
        return 0;
    }

    Handler handler_;
    HWND hwnd_ = nullptr;
};
