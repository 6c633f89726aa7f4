// The record's notifications to its window.
#pragma once

#include <cstdint>

#include "qdr615core.h"

namespace qdr615 {

// Sends the record's notify_window the message (wparam the record's address,
// lparam 0) and returns once the window's thread has handled it. Nothing
// happens for a record without a window.
void send_notification(scope_device *device, uint32_t message);

}  // namespace qdr615
