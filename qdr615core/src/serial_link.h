// Port writes shared by the command set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdr615core.h"

namespace qdr615 {

// Writes the bytes to the open port behind the handle and returns once they
// are out: 1 written, 0 not (stale or invalid handle, or the write failed).
int32_t write_port(qdr615_handle port, const uint8_t *bytes, size_t count);

}  // namespace qdr615
