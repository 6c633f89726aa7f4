#include "rx_stream.h"

#include <cstring>

#include "debug_trace.h"
#include "decoders.h"
#include "notification.h"
#include "os.h"
#include "protocol.h"
#include "stop_event.h"

namespace qdr615 {

namespace {

// There is no message box in the library, and the host's standard error is
// not ours: the warning is one trace line and the reader goes on at once.
void warn_overflow() {
    debug_trace(kTraceOverflow, nullptr);
}

bool is_frame_state(int32_t state) {
    return state == RX_SETTINGS || state == RX_SAMPLES || state == RX_ECHO;
}

}  // namespace

void rx_append(scope_device *device, const uint8_t *chunk, uint32_t length) {
    rx_buffer &s = device->stream;
    // A record whose init did not get its page has nothing to write into.
    if (s.data == nullptr || s.capacity == 0)
        return;
    // The guard looks at the bytes held; a chunk longer than the free space
    // (only if someone passes more than a reader's chunk) is dropped the same way.
    if (s.capacity < kOverflowReserve || s.used > s.capacity - kOverflowReserve ||
        length > s.capacity - s.used) {
        warn_overflow();
        return;
    }
    if (length == 0)
        return;
    std::memcpy(s.data + s.used, chunk, length);
    s.used += length;
    rx_parse(device);
}

void rx_reset(scope_device *device) {
    device->stream.used = 0;
    rx_expect_header(device);
}

void rx_expect_header(scope_device *device) {
    device->stream.parse_state = RX_HEADER;
    device->stream.expected_length = kHeaderLength;
}

void rx_parse(scope_device *device) {
    rx_buffer &s = device->stream;
    while (s.used >= s.expected_length) {
        if (!is_frame_state(s.parse_state)) {
            if (!rx_classify(device))
                rx_resync(device);
            continue;
        }
        // After disconnect has signalled the stop nothing more is decoded or
        // notified; the held bytes stay for whoever connects next.
        if (stop_requested(device))
            return;
        rx_dispatch(device);
        rx_consume(device, s.expected_length);
        rx_expect_header(device);
    }
}

bool rx_classify(scope_device *device) {
    rx_buffer &s = device->stream;
    const uint8_t *header = s.data;
    rx_expect_header(device);
    if (header[0] != kFrameStart)
        return false;
    const uint8_t code = header[1];
    if (code == kSamplesCode) {
        s.parse_state = RX_SAMPLES;
        s.expected_length = sample_frame_length(header[kSampleFlagsByte]);
        return true;
    }
    if (code == kSettingsCode) {
        s.parse_state = RX_SETTINGS;
        s.expected_length = kSettingsLength;
        return true;
    }
    if (code <= kLastEchoCode) {
        s.parse_state = RX_ECHO;
        s.expected_length = kEchoLength;
        return true;
    }
    return false;
}

void rx_resync(scope_device *device) {
    rx_buffer &s = device->stream;
    const void *next = s.used > 1 ? std::memchr(s.data + 1, kFrameStart, s.used - 1) : nullptr;
    const uint32_t drop = next != nullptr
                              ? static_cast<uint32_t>(static_cast<const uint8_t *>(next) - s.data)
                              : s.used;
    rx_consume(device, drop);
}

void rx_consume(scope_device *device, uint32_t count) {
    rx_buffer &s = device->stream;
    if (count > s.used)
        count = s.used;
    const uint32_t rest = s.used - count;
    if (rest > 0)
        std::memmove(s.data, s.data + count, rest);
    s.used = rest;
}

void rx_dispatch(scope_device *device) {
    uint32_t message = 0;
    switch (device->stream.parse_state) {
        case RX_SETTINGS:
            decode_settings(device);
            message = WM_SCOPE_SETTINGS;
            break;
        case RX_SAMPLES:
            decode_samples(device);
            message = WM_SCOPE_SAMPLES;
            break;
        case RX_ECHO:
            decode_echo(device);
            message = WM_SCOPE_SETTINGS;
            break;
        default:
            return;
    }
    // Synchronous: returns once the window has handled it; the result means nothing.
    send_notification(device, message);
}

}  // namespace qdr615
