// The record's stop event: a manual-reset event on an eventfd. Signalled by
// disconnect, waited on by the reader together with the port, reset once the
// reader has ended.
#pragma once

#include "qdr615core.h"

// A new stop event, not signalled; QDR615_INVALID_HANDLE on failure.
qdr615_handle stop_event_create();

// Signals the event; it stays signalled until reset. False for a stale handle.
bool stop_event_signal(qdr615_handle event);

// Clears the event. False for a stale handle.
bool stop_event_reset(qdr615_handle event);

// Releases the event; true if its descriptor was closed.
bool stop_event_close(qdr615_handle event);

// The descriptor to poll for readability, or -1 for a stale handle. Valid until
// the event is closed.
int stop_event_fd(qdr615_handle event);
