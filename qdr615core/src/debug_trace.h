// The always-on debug trace: one line per command sent and per echo received,
// in ${XDG_STATE_HOME:-~/.local/state}/qdr615/qdr615dbg.log.
#pragma once

#include <cstdint>

namespace qdr615 {

// Line formats of the trace.
inline constexpr const char kTraceSent[] = "SENT - %s\n";
inline constexpr const char kTraceReceived[] = "RECEIVED - %s\n";
// The stream's overflow guard: a library never writes to its host's
// standard streams, so its one warning goes here.
inline constexpr const char kTraceOverflow[] = "Panic: Buffer overflow imminent\n";

// Size past which the trace starts a new file, keeping one previous file
// (qdr615dbg.log.1): the trace is for diagnosis and must not fill the disk.
inline constexpr uint64_t kTraceLimitBytes = 4u << 20;

// Appends format with name in place of %s to the trace file as one write.
// Fails silently when the file cannot be opened. Only a regular file is
// written, and opening never blocks (a FIFO in its place is left alone).
void debug_trace(const char *format, const char *name);

// debug_trace with another size limit.
void debug_trace_limited(const char *format, const char *name, uint64_t limit_bytes);

}  // namespace qdr615
