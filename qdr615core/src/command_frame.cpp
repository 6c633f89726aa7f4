/*
 * Builds the six-byte command frame, with a checksum over its first four bytes, and writes it to
 * the port. The command's name is traced only after a nonzero write. The checksum is also exported
 * as a C function.
 */
#include "command_frame.h"

#include "debug_trace.h"
#include "protocol.h"
#include "serial_link.h"

namespace qdr615 {

uint32_t frame_checksum(const uint8_t *bytes, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += bytes[i];
    return (sum ^ 0xFFu) + 1u;
}

command_frame build_command_frame(uint8_t code, uint8_t param1, uint8_t param2) {
    command_frame frame{kFrameStart, code, param1, param2, 0, kFrameEnd};
    // Example: start 0x0F, code 0x23, 5 and 0 sum to 0x37. (0x37 XOR 0xFF) + 1 = 0xC9, and 0x37 +
    // 0xC9 = 0x100.
    frame[4] = static_cast<uint8_t>(frame_checksum(frame.data(), 4));
    return frame;
}

bool send_command(qdr615_handle port, uint8_t code, uint8_t param1, uint8_t param2) {
    const command_frame frame = build_command_frame(code, param1, param2);
    if (write_port(port, frame.data(), frame.size()) == 0)
        return false;
    debug_trace(kTraceSent, command_name(code));
    return true;
}

}  // namespace qdr615

int32_t qdr615_checksum(const uint8_t *bytes, uint32_t count) {
    if (bytes == nullptr && count != 0)
        return 0;
    return static_cast<int32_t>(qdr615::frame_checksum(bytes, count));
}
