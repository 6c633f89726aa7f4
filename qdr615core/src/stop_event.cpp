#include "stop_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "handle_table.h"
#include "stop_signal.h"

qdr615_handle stop_event_create() {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return QDR615_INVALID_HANDLE;
    const qdr615_handle handle = handle_insert(handle_kind::event, fd);
    if (handle == QDR615_INVALID_HANDLE)
        close(fd);
    return handle;
}

int stop_event_fd(qdr615_handle event) {
    intptr_t fd = -1;
    return handle_lookup(event, handle_kind::event, &fd) ? static_cast<int>(fd) : -1;
}

bool stop_event_signal(qdr615_handle event) {
    const int fd = stop_event_fd(event);
    if (fd < 0)
        return false;
    const uint64_t one = 1;
    // EAGAIN only when the counter is saturated, which is still signalled.
    return write(fd, &one, sizeof one) == sizeof one || errno == EAGAIN;
}

bool stop_event_reset(qdr615_handle event) {
    const int fd = stop_event_fd(event);
    if (fd < 0)
        return false;
    uint64_t count = 0;
    // Reading zeroes the counter; EAGAIN means it was not signalled.
    return read(fd, &count, sizeof count) == sizeof count || errno == EAGAIN;
}

bool stop_event_close(qdr615_handle event) {
    intptr_t fd = -1;
    if (!handle_remove(event, handle_kind::event, &fd))
        return false;
    return close(static_cast<int>(fd)) == 0;
}

bool stop_requested(const scope_device *device) {
    const int fd = stop_event_fd(device->stop_event);
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}
