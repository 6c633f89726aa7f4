// Receive stream of a record: chunks in, frames decoded into the record,
// notifications out. Pure: no port, no thread; runs on the reader thread.
#pragma once

#include <cstdint>

#include "qdr615core.h"

// Appends one chunk (at most 512 bytes) to the record's stream buffer and
// handles every whole frame it completes.
void rx_append(scope_device *device, const uint8_t *chunk, uint32_t length);
