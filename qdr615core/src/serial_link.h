// Port writes shared by the command set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdr615core.h"

namespace qdr615 {

// Writes the bytes to the open port behind the handle and returns once they
// are out: 1 written, 0 not (stale or invalid handle, or the write failed).
int32_t write_port(qdr615_handle port, const uint8_t *bytes, size_t count);

// True while the record has a reader thread of its own: from connect until
// disconnect, also after the reader ended on a lost link. Any value in the
// record's reader_thread field is safe to ask about (an uninitialised record).
bool has_reader(const scope_device *device);

}  // namespace qdr615
