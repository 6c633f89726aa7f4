// Thin os layer over a serial port descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the named port (see port_name.h) exclusively and configures it: raw
// 8N1 at 57600 baud, VMIN 1 VTIME 0, receiver on, modem status ignored, no
// flow control, no hang-up on close, DTR off and RTS on. Returns a
// non-blocking descriptor (a read that finds nothing never waits where a stop
// cannot reach it), or -1 with errno set.
int serial_port_open(const char *name);

// Clears the exclusive flag and closes; 0 on success, -1 with errno set.
int serial_port_close(int fd);

// Sets input and output speed; false for a rate the terminal layer lacks.
bool serial_port_set_baud(int fd, int32_t baud);

// Longest wait for a write to finish, in milliseconds: a command frame takes
// about 1 ms at 57600 baud, so a peer that takes nothing for this long has
// stopped reading.
inline constexpr int kPortWriteTimeoutMs = 300;

// Writes all bytes, waiting while the terminal layer's buffer is full, at
// most timeout_ms in all; false when they could not all be written (errno
// ETIMEDOUT when the time ran out).
bool serial_port_write(int fd, const uint8_t *bytes, size_t count,
                       int timeout_ms = kPortWriteTimeoutMs);
