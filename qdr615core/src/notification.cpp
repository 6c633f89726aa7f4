#include "notification.h"

#include "os.h"

namespace qdr615 {

void send_notification(scope_device *device, uint32_t message) {
    const uintptr_t wparam = reinterpret_cast<uintptr_t>(device);
#ifdef _WIN32
    // A window handle: the system delivers the message on the window's thread.
    os::window_send(device->notify_window, message, wparam);
#else
    // The stand-in window: its own send is the synchronous delivery.
    msg_window *window = device->notify_window;
    if (window != nullptr && window->send != nullptr)
        window->send(window, message, wparam, 0);
#endif
}

}  // namespace qdr615
