#include "reader_thread.h"

#include <cstdint>

#include "handle_table.h"
#include "notification.h"
#include "os.h"
#include "protocol.h"
#include "rx_stream.h"
#include "stop_event.h"

namespace qdr615 {

namespace {

// The record whose reader runs on this thread, if any.
thread_local const scope_device *t_reading = nullptr;

// The reader ends because the port went away: the window hears of it once,
// unless disconnect asked the reader to stop (then nothing is lost).
void end_with_lost_link(scope_device *device) {
    if (stop_requested(device))
        return;
    send_notification(device, WM_SCOPE_LINK_LOST);
}

}  // namespace

bool on_reader_thread_of(const scope_device *device) {
    return device != nullptr && t_reading == device;
}

void reader_thread_main(scope_device *device) {
    t_reading = device;
    intptr_t port = os::kNone;
    const os::native stop = stop_event_native(device->stop_event);
    if (stop == os::kNone || !handle_lookup(device->port, handle_kind::port, &port))
        return;
    os::port_reader *reader = os::reader_open(port, stop);
    // A link that cannot be read is as good as lost.
    if (reader == nullptr)
        return end_with_lost_link(device);

    uint8_t chunk[kReaderChunk];
    for (;;) {
        size_t got = 0;
        const os::read_result result = os::reader_next(reader, chunk, sizeof chunk, &got);
        if (result == os::read_result::data) {
            rx_append(device, chunk, static_cast<uint32_t>(got));
            continue;
        }
        os::reader_close(reader);
        if (result == os::read_result::lost)
            end_with_lost_link(device);
        return;
    }
}

}  // namespace qdr615
