// Placeholder until the frame parser lands: keeps the chunk only.
#include "rx_stream.h"

#include <cstring>

void rx_append(scope_device *device, const uint8_t *chunk, uint32_t length) {
    rx_buffer &s = device->stream;
    if (s.data == nullptr || s.used > s.capacity - 512u) return;
    std::memcpy(s.data + s.used, chunk, length);
    s.used += length;
}
