// Decoders of the scope's frames into the record's mirrored fields. Each reads
// one whole frame in place at the start of the record's stream buffer and
// stores every field with a relaxed atomic store (see the threading contract
// in qdr615core.h). None looks at the checksum or end byte.
#pragma once

#include "qdr615core.h"

namespace qdr615 {

// Settings frame (code 0x2F, 29 bytes): nearly all settings; not autorange.
void decode_settings(scope_device *device);

// Sample frame (code 0x31): probes, channel on/off and the trace of each
// channel that is on. A channel that is off keeps its samples.
void decode_samples(scope_device *device);

// Echo frame (codes 0..40): the one setting the confirmed command names, then
// the "RECEIVED - %s\n" trace line.
void decode_echo(scope_device *device);

}  // namespace qdr615
