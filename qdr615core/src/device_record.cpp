// qdr615_init and qdr615_shutdown: the record's stop event and stream page.
#include <cstring>

#include "os.h"
#include "qdr615core.h"
#include "rx_stream.h"
#include "serial_link.h"
#include "stop_event.h"

int32_t qdr615_init(scope_device *device) {
    // Wiping a connected record would leave its reader running on freed state.
    if (device == nullptr || qdr615::has_reader(device))
        return 0;
    std::memset(device, 0, sizeof *device);
    const qdr615_handle stop = qdr615::stop_event_create();
    if (stop == QDR615_INVALID_HANDLE)
        return 0;
    device->stop_event = stop;

    rx_buffer &stream = device->stream;
    uint32_t size = 0;
    stream.data = static_cast<uint8_t *>(qdr615::os::page_alloc(&size));
    stream.capacity = size;
    qdr615::rx_reset(device);
    return stream.data != nullptr ? 1 : 0;
}

int32_t qdr615_shutdown(scope_device *device) {
    // The reader of a connected record still writes into the stream page.
    if (device == nullptr || qdr615::has_reader(device))
        return 0;
    rx_buffer &stream = device->stream;
    if (stream.capacity != 0) {
        // A record whose init got no page has a capacity but no memory.
        if (stream.data != nullptr)
            qdr615::os::page_free(stream.data, stream.capacity);
        stream.capacity = 0;
        stream.data = nullptr;
    }
    return qdr615::stop_event_close(device->stop_event) ? 1 : 0;
}
