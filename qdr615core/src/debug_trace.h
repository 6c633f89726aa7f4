// The always-on debug trace: one line per command sent and per echo received.
#pragma once

#include <cstdint>

// Line formats of the trace.
inline constexpr const char kTraceSent[] = "SENT - %s\n";
inline constexpr const char kTraceReceived[] = "RECEIVED - %s\n";

// Appends format with name in place of %s to the trace file as one write.
// Fails silently when the file cannot be opened.
void debug_trace(const char *format, const char *name);

// The scope protocol's name of a command code 0..49, or "UNKNOWN" beyond.
const char *command_name(uint32_t code);
