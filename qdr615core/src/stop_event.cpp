#include "stop_event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>

#include "handle_table.h"
#include "stop_signal.h"

namespace {

// The eventfd wakes the reader's poll; the flag answers the parser's check
// before every frame without a system call.
struct stop_event_object {
    int fd;
    std::atomic<bool> signalled{false};
};

stop_event_object *lookup(qdr615_handle event) {
    intptr_t object = 0;
    if (!handle_lookup(event, handle_kind::event, &object))
        return nullptr;
    return reinterpret_cast<stop_event_object *>(object);
}

}  // namespace

qdr615_handle stop_event_create() {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return QDR615_INVALID_HANDLE;
    auto *event = new (std::nothrow) stop_event_object{fd};
    if (event == nullptr) {
        close(fd);
        return QDR615_INVALID_HANDLE;
    }
    const qdr615_handle handle =
        handle_insert(handle_kind::event, reinterpret_cast<intptr_t>(event));
    if (handle == QDR615_INVALID_HANDLE) {
        close(fd);
        delete event;
    }
    return handle;
}

int stop_event_fd(qdr615_handle event) {
    const stop_event_object *object = lookup(event);
    return object != nullptr ? object->fd : -1;
}

bool stop_event_signal(qdr615_handle event) {
    stop_event_object *object = lookup(event);
    if (object == nullptr)
        return false;
    object->signalled.store(true, std::memory_order_release);
    const uint64_t one = 1;
    // EAGAIN only when the counter is saturated, which is still signalled.
    return write(object->fd, &one, sizeof one) == sizeof one || errno == EAGAIN;
}

bool stop_event_reset(qdr615_handle event) {
    stop_event_object *object = lookup(event);
    if (object == nullptr)
        return false;
    object->signalled.store(false, std::memory_order_release);
    uint64_t count = 0;
    // Reading zeroes the counter; EAGAIN means it was not signalled.
    return read(object->fd, &count, sizeof count) == sizeof count || errno == EAGAIN;
}

bool stop_event_close(qdr615_handle event) {
    intptr_t object = 0;
    if (!handle_remove(event, handle_kind::event, &object))
        return false;
    auto *stop = reinterpret_cast<stop_event_object *>(object);
    const bool closed = close(stop->fd) == 0;
    delete stop;
    return closed;
}

bool stop_requested(const scope_device *device) {
    const stop_event_object *object = lookup(device->stop_event);
    return object != nullptr && object->signalled.load(std::memory_order_acquire);
}
