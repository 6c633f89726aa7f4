// Whether disconnect has asked the record's reader to stop. The parser checks
// it before each frame so that no frame is decoded or notified after the stop.
#pragma once

#include "qdr615core.h"

// True once the record's stop event is signalled; false for a record without
// a valid stop event.
bool stop_requested(const scope_device *device);
