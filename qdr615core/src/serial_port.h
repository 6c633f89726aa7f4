// Thin os layer over a serial port descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the named port (see port_name.h) exclusively and configures it: raw
// 8N1 at 57600 baud, VMIN 1 VTIME 0, receiver on, modem status ignored, no
// flow control, no hang-up on close, DTR off and RTS on. Returns a blocking
// descriptor, or -1 with errno set.
int serial_port_open(const char *name);

// Clears the exclusive flag and closes; 0 on success, -1 with errno set.
int serial_port_close(int fd);

// Sets input and output speed; false for a rate the terminal layer lacks.
bool serial_port_set_baud(int fd, int32_t baud);

// Writes all bytes, blocking until the terminal layer has taken them.
bool serial_port_write(int fd, const uint8_t *bytes, size_t count);
