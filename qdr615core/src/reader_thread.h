// The record's reader thread: port chunks into the receive stream.
#pragma once

#include "qdr615core.h"

namespace qdr615 {

// Body of the reader thread. Waits on the port and the stop event; hands each
// chunk once, in order, to rx_append. Ends on the stop event, or when the link
// is lost (end of file, EIO, hang-up or error) after sending the window
// WM_SCOPE_LINK_LOST once.
void reader_thread_main(scope_device *device);

// True on the reader thread of that record (disconnect cannot wait for the
// thread it runs on).
bool on_reader_thread_of(const scope_device *device);

}  // namespace qdr615
