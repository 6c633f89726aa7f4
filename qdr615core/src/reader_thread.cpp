#include "reader_thread.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "handle_table.h"
#include "rx_stream.h"
#include "stop_event.h"
#include "stop_signal.h"

namespace {

// The record whose reader runs on this thread, if any.
thread_local const scope_device *t_reading = nullptr;

// The reader ends because the port went away: the window hears of it once,
// unless disconnect asked the reader to stop (then nothing is lost).
void end_with_lost_link(scope_device *device) {
    if (stop_requested(device))
        return;
    msg_window *window = device->notify_window;
    if (window != nullptr && window->send != nullptr)
        window->send(window, WM_SCOPE_LINK_LOST, reinterpret_cast<uintptr_t>(device), 0);
}

enum class read_result { data, nothing, lost };

read_result read_some(int fd, uint8_t *into, size_t room, size_t *got) {
    const ssize_t n = read(fd, into, room);
    if (n > 0) {
        *got += static_cast<size_t>(n);
        return read_result::data;
    }
    // The port is non-blocking: another reader of the same terminal may have
    // taken what poll announced, which is "no data yet", not a lost link.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return read_result::nothing;
    return read_result::lost;  // end of file, EIO or any other failure
}

// Reads one chunk: what is there now, then whatever follows within the gap,
// up to the chunk size. Sets *lost when the link went away meanwhile.
size_t read_chunk(int fd, uint8_t *chunk, bool *lost) {
    size_t got = 0;
    if (read_some(fd, chunk, kReaderChunk, &got) == read_result::lost) {
        *lost = true;
        return got;
    }
    while (got > 0 && got < kReaderChunk) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kReaderGapMs) != 1 || (p.revents & POLLIN) == 0)
            break;
        const read_result r = read_some(fd, chunk + got, kReaderChunk - got, &got);
        if (r == read_result::lost) {
            *lost = true;
            break;
        }
        if (r == read_result::nothing)
            break;
    }
    return got;
}

}  // namespace

bool on_reader_thread_of(const scope_device *device) {
    return device != nullptr && t_reading == device;
}

void reader_thread_main(scope_device *device) {
    t_reading = device;
    intptr_t port = -1;
    const int stop = stop_event_fd(device->stop_event);
    if (stop < 0 || !handle_lookup(device->port, handle_kind::port, &port))
        return;
    const int fd = static_cast<int>(port);

    uint8_t chunk[kReaderChunk];
    for (;;) {
        pollfd fds[2] = {{stop, POLLIN, 0}, {fd, POLLIN, 0}};
        const int ready = poll(fds, 2, kReaderIdleWaitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return end_with_lost_link(device);
        }
        if (ready == 0)
            continue;
        // Stop first: once disconnect asked, nothing more is handed on.
        if (fds[0].revents != 0)
            return;
        if ((fds[1].revents & POLLIN) == 0)
            return end_with_lost_link(device);  // hang-up, error or closed
        bool lost = false;
        const size_t got = read_chunk(fd, chunk, &lost);
        if (got > 0)
            rx_append(device, chunk, static_cast<uint32_t>(got));
        if (lost)
            return end_with_lost_link(device);
    }
}
