// The record's stop event: a manual-reset event of the system. Signalled by
// disconnect, waited on by the reader together with the port, reset once the
// reader has ended.
#pragma once

#include "os.h"
#include "qdr615core.h"

namespace qdr615 {

// A new stop event, not signalled; QDR615_INVALID_HANDLE on failure.
qdr615_handle stop_event_create();

// Signals the event; it stays signalled until reset. False for a stale handle.
bool stop_event_signal(qdr615_handle event);

// Clears the event. False for a stale handle.
bool stop_event_reset(qdr615_handle event);

// Releases the event; true if the system's event was closed.
bool stop_event_close(qdr615_handle event);

// The system's event for the reader to wait on, or os::kNone for a stale
// handle. Valid until the event is closed.
os::native stop_event_native(qdr615_handle event);

// Whether disconnect has asked the record's reader to stop: true once the
// record's stop event is signalled; false for a record without a valid stop
// event. The parser checks it before each frame so that no frame is decoded
// or notified after the stop.
bool stop_requested(const scope_device *device);

}  // namespace qdr615
