/* Built, never run: a caller of qdr615core.dll that links every export
 * through the public header and the DLL's import library. In the 32-bit
 * build the trigger-level call must find the decorated __stdcall name. */
#include "qdr615core.h"

int main(void) {
    static scope_device device;
    static const uint8_t bytes[4] = {0x0F, 0x2E, 0x3C, 0xC8};
    const qdr615_handle port = device.port;
    int32_t sum = qdr615_init(&device);
    sum += qdr615_connect(&device, "COM1", NULL);
    sum += qdr615_checksum(bytes, 4);
    sum += qdr615_cmd_beep(port);
    sum += qdr615_set_baud_rate(&device, 57600);
    sum += qdr615_cmd_hold(port, 1);
    sum += qdr615_cmd_req_settings(port);
    sum += qdr615_cmd_keybeep(port);
    sum += qdr615_cmd_reset(port);
    sum += qdr615_cmd_channel_mode(port, 3);
    sum += qdr615_cmd_autorange(port, 0);
    sum += qdr615_cmd_trigger_edge(port, 1);
    sum += qdr615_cmd_trigger_limits(port, 40, 200);
    sum += qdr615_cmd_trigger_mode(port, 1);
    sum += qdr615_cmd_trigger_chan(port, 1);
    sum += qdr615_cmd_input_coupling(port, 1, 2);
    sum += qdr615_cmd_probe_mode(port, 2, 10);
    sum += qdr615_cmd_y_pos(port, 1, 128);
    sum += qdr615_cmd_volt_div(port, 3, 5);
    sum += qdr615_cmd_timebase(port, 10);
    sum += qdr615_cmd_gnd(port, 2, 0);
    sum += qdr615_cmd_trigger_level(port, 128);
    sum += qdr615_disconnect(&device);
    sum += qdr615_shutdown(&device);
    return sum != 0 ? 0 : 1;
}
