// Opaque handles for the record's port, stop event and reader thread.
//
// A handle names one slot of a process-wide table plus the slot's generation,
// so a handle whose object was released never resolves again, even after the
// slot or the system object behind it has been reused. A handle also carries
// its kind: a stop-event handle handed to a command is refused like a stale one.
#pragma once

#include <cstdint>

#include "os.h"
#include "qdr615core.h"

namespace qdr615 {

enum class handle_kind : uint8_t { none, port, event, thread };

// Registers object (a port, or the address of an event or thread holder) under a
// fresh handle; QDR615_INVALID_HANDLE when the table is full.
qdr615_handle handle_insert(handle_kind kind, intptr_t object);

// The object of a live handle of that kind.
bool handle_lookup(qdr615_handle handle, handle_kind kind, intptr_t *object);

// Unregisters a live handle and hands its object back for closing; the handle
// is stale from then on.
bool handle_remove(qdr615_handle handle, handle_kind kind, intptr_t *object);

// A duplicate of the port behind a live handle, or os::kNone; released with
// os::port_release_duplicate. The duplicate keeps naming the same open port
// even if the handle is removed and its port closed while the caller still
// uses it.
os::native handle_duplicate_port(qdr615_handle handle);

}  // namespace qdr615
