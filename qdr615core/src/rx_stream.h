// Receive stream of a record: chunks in, frames decoded into the record,
// notifications out. No port and no thread of its own: it runs on the reader
// thread, waits there while each notification is handled, and writes the
// overflow warning through os.h.
// Every operation works on the record's stream block and assumes a buffer
// (data non-null) except rx_append, which checks, and the two that only set
// the counters and the state (rx_reset, rx_expect_header).
#pragma once

#include <cstdint>

#include "qdr615core.h"

namespace qdr615 {

// Appends one chunk (at most kReaderChunk bytes) to the record's stream buffer and
// handles every whole frame it completes. A record without a buffer drops the
// chunk; a buffer too full for another chunk drops it with a warning on
// standard error.
void rx_append(scope_device *device, const uint8_t *chunk, uint32_t length);

// Drops every byte held and waits for a header: how init leaves the stream
// and where a new link starts.
void rx_reset(scope_device *device);

// Waits for the next header: parse_state RX_HEADER, expected_length one header.
void rx_expect_header(scope_device *device);

// Handles every whole frame held, resynchronising over bytes that start none.
// Stops before decoding a frame once the record's stop is requested.
void rx_parse(scope_device *device);

// Classifies the header at the start of the buffer: sets parse_state
// and expected_length; true if it starts a frame.
bool rx_classify(scope_device *device);

// Drops held bytes up to the next start byte after byte 0, or all of them.
void rx_resync(scope_device *device);

// Drops count bytes (at most all held) from the start of the buffer.
void rx_consume(scope_device *device, uint32_t count);

// Decodes the whole frame at the start of the buffer by parse_state and sends
// the matching notification to notify_window.
void rx_dispatch(scope_device *device);

}  // namespace qdr615
