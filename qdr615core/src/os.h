// The device library's one door to the operating system. Everything else in
// the library is portable C++ with no system header; posix/os.cpp (and the
// Windows build's win32/os.cpp) implement what is declared here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

namespace qdr615::os {

// A port or event as the system names it: a descriptor on POSIX, a HANDLE on
// Windows. The handle table keeps these in its object slots.
using native = intptr_t;

// No object: -1 is never a descriptor, and is INVALID_HANDLE_VALUE on Windows.
inline constexpr native kNone = -1;

// Opens the named port exclusively and configures it for the scope: 57600
// baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR off, RTS on.
// kNone when it cannot (the system's error code is left set).
native port_open(const char *name);

// Releases the exclusive claim and closes; false when the system refused.
bool port_close(native port);

// A second name for the same open port, usable while another thread may close
// the first one; kNone on failure. Released with port_release_duplicate,
// which leaves the port and its exclusive claim as they are.
native port_duplicate(native port);
void port_release_duplicate(native duplicate);

// Sets the speed; false for a rate the system lacks.
bool port_set_baud(native port, int32_t baud);

// Longest wait for a write to finish, in milliseconds: a command frame takes
// about 1 ms at 57600 baud, so a peer that takes nothing for this long has
// stopped reading.
inline constexpr int kPortWriteTimeoutMs = 300;

enum class write_result { written, timed_out, failed };

// Writes all bytes, waiting at most timeout_ms in all for the port to take
// them. *written tells how many the port took, also when it did not take all.
write_result port_write(native port, const uint8_t *bytes, size_t count, int timeout_ms,
                        size_t *written);

// A manual-reset event that can wake a reader blocked on its port.
native event_create();
bool event_signal(native event);
bool event_reset(native event);
bool event_close(native event);

// Longest idle wait of the reader before it looks again, in milliseconds.
inline constexpr int kReaderIdleWaitMs = 1000;

// Gap on the line after which a chunk is complete, in milliseconds.
inline constexpr int kReaderGapMs = 1;

// The reader thread's view of one port and its stop event.
struct port_reader;

port_reader *reader_open(native port, native stop_event);
void reader_close(port_reader *reader);

enum class read_result { data, stopped, lost };

// Waits until the port has data, the stop event is signalled or the link is
// lost. On data, reads what is there and whatever follows within the chunk
// gap, up to room bytes, and sets *got. A port that goes away (end of file,
// hang-up, I/O error) is lost; a signalled stop event is stopped.
read_result reader_next(port_reader *reader, uint8_t *chunk, size_t room, size_t *got);

// One page of zeroed memory for the receive stream, and its size; nullptr
// when the system has none to give.
void *page_alloc(uint32_t *size);
void page_free(void *page, uint32_t size);

// Appends one line to the trace file (see debug_trace.h for where it lives),
// starting a new file past limit_bytes. Silently does nothing when the file
// cannot be written.
void trace_append(const char *line, size_t length, uint64_t limit_bytes);

// Waits until the thread has ended. On Windows, messages sent meanwhile to
// windows of the waiting thread are handled, so that a reader blocked sending
// a notification to such a window can finish and see its stop.
void thread_join(std::thread &thread);

#ifdef _WIN32
// Sends the window handle a message and returns once the window's thread has
// handled it; nothing for a null window. (Elsewhere a window is the library's
// own msg_window, which needs no system call.)
void window_send(void *window, uint32_t message, uintptr_t wparam);
#endif

}  // namespace qdr615::os
