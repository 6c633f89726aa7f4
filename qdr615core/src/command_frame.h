// Command frames: 0x0F, code, parameter 1, parameter 2, checksum, 0x04.
#pragma once

#include <array>
#include <cstdint>

#include "protocol.h"
#include "qdr615core.h"

namespace qdr615 {

using command_frame = std::array<uint8_t, kCommandFrameLength>;

// (S XOR 0xFF) + 1 over the bytes' unsigned 32-bit sum S; not reduced to 8
// bits. Its low byte makes the bytes plus checksum add up to a multiple of 256.
uint32_t frame_checksum(const uint8_t *bytes, uint32_t count);

command_frame build_command_frame(uint8_t code, uint8_t param1, uint8_t param2);

// Writes the frame for code to the port; on success traces "SENT - <name>".
// True if the frame was written.
bool send_command(qdr615_handle port, uint8_t code, uint8_t param1 = 0, uint8_t param2 = 0);

}  // namespace qdr615
