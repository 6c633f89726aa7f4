// qdr615_connect, qdr615_disconnect, qdr615_set_baud_rate and write_port.
#include "serial_link.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "handle_table.h"
#include "reader_thread.h"
#include "os.h"
#include "rx_stream.h"
#include "stop_event.h"

namespace qdr615 {
namespace {

// What the line owes each port's peer. A write that gave up part way left the
// peer the start of a frame: the rest goes out before any later frame, so the
// peer sees whole frames only. A port whose last write gave up on a peer that
// took nothing is stalled: its next write does not wait again, so a stalled
// peer holds the caller once rather than once per command. Only ports with
// something owed or stalled have an entry.
struct line_state {
    std::vector<uint8_t> rest;
    bool stalled = false;
};

class port_lines {
public:
    // One write at a time, so that no frame slips in before a rest.
    std::mutex writing;
    std::map<qdr615_handle, line_state> lines;  // guarded by writing
};

port_lines &lines() {
    static port_lines ports;
    return ports;
}

// What a reader_thread handle names.
struct reader_holder {
    std::thread thread;
    const scope_device *device;
};

qdr615_handle open_port(const char *port_name) {
    const os::native native = os::port_open(port_name);
    if (native == os::kNone)
        return QDR615_INVALID_HANDLE;
    const qdr615_handle port = handle_insert(handle_kind::port, native);
    if (port == QDR615_INVALID_HANDLE)
        os::port_close(native);
    return port;
}

bool close_port(qdr615_handle port) {
    {
        std::lock_guard guard(lines().writing);
        lines().lines.erase(port);
    }
    intptr_t native = os::kNone;
    if (!handle_remove(port, handle_kind::port, &native))
        return false;
    return os::port_close(native);
}

// Starts the reader; QDR615_INVALID_HANDLE if it could not be started.
qdr615_handle start_reader(scope_device *device) {
    auto holder = std::make_unique<reader_holder>();
    holder->device = device;
    const qdr615_handle handle =
        handle_insert(handle_kind::thread, reinterpret_cast<intptr_t>(holder.get()));
    if (handle == QDR615_INVALID_HANDLE)
        return handle;
    try {
        holder->thread = std::thread(reader_thread_main, device);
    } catch (const std::system_error &) {
        intptr_t ignored;
        handle_remove(handle, handle_kind::thread, &ignored);
        return QDR615_INVALID_HANDLE;
    }
    holder.release();  // owned by the handle until disconnect
    return handle;
}

void join_reader(qdr615_handle handle) {
    intptr_t object = 0;
    if (!handle_remove(handle, handle_kind::thread, &object))
        return;
    std::unique_ptr<reader_holder> holder(reinterpret_cast<reader_holder *>(object));
    os::thread_join(holder->thread);
}

}  // namespace

bool has_reader(const scope_device *device) {
    intptr_t object = 0;
    if (!handle_lookup(device->reader_thread, handle_kind::thread, &object))
        return false;
    return reinterpret_cast<const reader_holder *>(object)->device == device;
}

int32_t write_port(qdr615_handle port, const uint8_t *bytes, size_t count) {
    const os::native duplicate = handle_duplicate_port(port);
    if (duplicate == os::kNone)
        return 0;
    port_lines &ports = lines();
    std::lock_guard guard(ports.writing);
    line_state &line = ports.lines[port];
    std::vector<uint8_t> out = line.rest;
    out.insert(out.end(), bytes, bytes + count);
    size_t taken = 0;
    const os::write_result result = os::port_write(
        duplicate, out.data(), out.size(), line.stalled ? 0 : os::kPortWriteTimeoutMs, &taken);
    os::port_release_duplicate(duplicate);
    line.stalled = result == os::write_result::timed_out;
    if (taken < line.rest.size()) {
        // Still owing the earlier frame; nothing of this one went out.
        line.rest.erase(line.rest.begin(), line.rest.begin() + static_cast<ptrdiff_t>(taken));
    } else {
        taken -= line.rest.size();
        line.rest.clear();
        if (taken > 0 && taken < count)
            line.rest.assign(bytes + taken, bytes + count);
    }
    intptr_t live = 0;
    if ((!line.stalled && line.rest.empty()) || !handle_lookup(port, handle_kind::port, &live))
        ports.lines.erase(port);  // nothing owed, or closed meanwhile
    return result == os::write_result::written ? 1 : 0;
}

}  // namespace qdr615

// The exports are C functions outside the library's namespace.
using namespace qdr615;

int32_t qdr615_connect(scope_device *device, const char *port_name, qdr615_window window) {
    if (device == nullptr || port_name == nullptr || device->connected != 0)
        return 0;
    // A record without its stream page or stop event could neither take
    // chunks nor be stopped: refuse it rather than start a reader.
    if (device->stream.data == nullptr || device->stream.capacity == 0 ||
        stop_event_native(device->stop_event) == os::kNone) {
        return 0;
    }
    const qdr615_handle port = open_port(port_name);
    device->port = port;
    if (port == QDR615_INVALID_HANDLE)
        return 0;

    // A new link starts on a frame boundary: bytes of a frame cut off when
    // the last link ended would swallow the new link's first frame.
    rx_reset(device);

    // Set before the reader starts, so its first notification finds them.
    device->connected = 1;
    device->notify_window = window;
    const qdr615_handle reader = start_reader(device);
    if (reader == QDR615_INVALID_HANDLE) {
        // A link that can never receive is a failed connect, not a silent one.
        close_port(port);
        device->connected = 0;
        return 0;
    }
    device->reader_thread = reader;
    return 1;
}

int32_t qdr615_disconnect(scope_device *device) {
    // On its own reader thread the join could never end: refuse, change nothing.
    if (device == nullptr || device->connected == 0 || on_reader_thread_of(device))
        return 0;
    stop_event_signal(device->stop_event);
    join_reader(device->reader_thread);
    stop_event_reset(device->stop_event);
    const bool closed = close_port(device->port);
    device->connected = 0;
    return closed ? 1 : 0;
}

int32_t qdr615_set_baud_rate(scope_device *device, int32_t baud) {
    if (device == nullptr)
        return 0;
    const os::native duplicate = handle_duplicate_port(device->port);
    if (duplicate == os::kNone)
        return 0;
    const bool applied = os::port_set_baud(duplicate, baud);
    os::port_release_duplicate(duplicate);
    return applied ? 1 : 0;
}
