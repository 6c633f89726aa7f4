// Command exports: exact frames on the wire and trace lines, or nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "command_frame.h"
#include "debug_trace.h"
#include "handle_table.h"
#include "protocol.h"
#include "qdr615core.h"
#include "serial_link.h"
#include "test_support/private_home.h"
#include "test_support/pty_scope_peer.h"
#include "test_support/scope_frames.h"

using namespace qdr615;  // the library's internals under test

namespace {

using bytes = test_support::Bytes;

// Frames with their checksums worked out independently of the library.
using test_support::command_bytes;
using test_support::concat;

// The beep frame is six bytes and is used as an end marker. 0x02 is the beep code and the two zero
// bytes follow it. 0xEF is the low byte of the checksum over the first four bytes: 0x0F+0x02 =
// 0x11, flipped to 0xEE, plus one gives 0xEF.
const bytes kBeep = {0x0F, 0x02, 0x00, 0x00, 0xEF, 0x04};

// Each test gets a fresh PtyScopePeer and a device connected to it in SetUp; TearDown disconnects
// and shuts down.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no case runs without a connected port.
        ASSERT_TRUE(scope.ok());
        ASSERT_NE(qdr615_init(&device), 0);
        // A return of 1 counts as success; afterwards device.port is the handle the test bodies
        // write through.
        ASSERT_EQ(qdr615_connect(&device, scope.path().c_str(), nullptr), 1);
    }
    void TearDown() override {
        // Disconnect comes before shutdown, undoing SetUp in reverse order.
        qdr615_disconnect(&device);
        qdr615_shutdown(&device);
    }

    // What reached the scope and the trace after call, up to a beep sent as
    // a marker: anything the call wrote comes before the marker.
    void expect_sent(const std::function<void(qdr615_handle)> &call, const bytes &frames,
                     const std::vector<std::string> &names, qdr615_handle marker_port) {
        // Deleting the trace file first means trace_lines holds only what the call and the marker
        // write.
        std::filesystem::remove(home.trace_file());
        call(device.port);
        // The marker gives receive a fixed byte count to wait for even when the call must send
        // nothing. In that case only the six marker bytes arrive, and any stray frame would come
        // ahead of them and break the comparison.
        qdr615_cmd_beep(marker_port);
        // This reads exactly the expected frames plus the marker: 12 bytes for a single frame, 18
        // for the two volt div frames, 6 when nothing may be sent.
        EXPECT_EQ(scope.receive(frames.size() + kBeep.size()), concat({frames, kBeep}));
        std::vector<std::string> lines;
        for (const std::string &name : names)
            lines.push_back("SENT - " + name);
        // Each expected frame must leave one trace line in the same order, ending with the
        // marker's own line.
        lines.push_back("SENT - TX_COMMAND_BEEP");
        EXPECT_EQ(home.trace_lines(), lines);
    }

    // Members are built in declaration order, so home and scope exist before SetUp connects
    // device. They are destroyed only after TearDown has run.
    test_support::PrivateHome home;
    test_support::PtyScopePeer scope{test_support::PtyScopePeer::PortEnd::kept};
    // Value-initialised, so every field starts at zero.
    scope_device device{};
};

struct command_case {
    const char *label;
    // Receives device.port and makes the single export call under test.
    std::function<void(qdr615_handle)> call;
    bytes frames;                    // empty: nothing may be sent
    std::vector<std::string> names;  // one per frame
};

// Rows cover valid arguments and nearby invalid ones. An invalid argument must send no frame and
// write no trace line.
TEST_F(Commands, EachExportSendsItsFrameOrNothing) {
    using P = qdr615_handle;
    // Wide arguments keep only their low byte: y pos 300 gives 44, volt div 261 gives 5, timebase
    // 266 gives 0x0A, and limits 300 and -1 give 0x2C and 0xFF. Trigger chan 3 and 6 still select
    // CH1 and CH2, while 4 and 0 send nothing. Gnd treats only 1 as on, so 0, 2 and -1 all clear.
    // Volt div channel 3 sends the CH1 frame, then the CH2 frame. Hold accepts only 0 and 1.
    const command_case cases[] = {
        {"beep", [](P p) { qdr615_cmd_beep(p); }, kBeep, {"TX_COMMAND_BEEP"}},
        {"keybeep",
         [](P p) { qdr615_cmd_keybeep(p); },
         command_bytes(0x03),
         {"TX_COMMAND_KEYBEEP"}},
        {"reset", [](P p) { qdr615_cmd_reset(p); }, command_bytes(0x00), {"TX_COMMAND_RESET"}},
        {"req settings",
         [](P p) { qdr615_cmd_req_settings(p); },
         {0x0F, 0x2F, 0x00, 0x00, 0xC2, 0x04},
         {"TX_COMMAND_READ_SCOPE_SETTINGS"}},

        {"hold 1",
         [](P p) { qdr615_cmd_hold(p, 1); },
         {0x0F, 0x18, 0x00, 0x00, 0xD9, 0x04},
         {"TX_COMMAND_HOLD_ON"}},
        {"hold 0",
         [](P p) { qdr615_cmd_hold(p, 0); },
         command_bytes(0x19),
         {"TX_COMMAND_HOLD_OFF"}},
        {"hold 2", [](P p) { qdr615_cmd_hold(p, 2); }, {}, {}},
        {"hold -1", [](P p) { qdr615_cmd_hold(p, -1); }, {}, {}},

        {"autorange 1",
         [](P p) { qdr615_cmd_autorange(p, 1); },
         command_bytes(0x16),
         {"TX_COMMAND_AUTORANGE_ON"}},
        {"autorange 0",
         [](P p) { qdr615_cmd_autorange(p, 0); },
         command_bytes(0x17),
         {"TX_COMMAND_AUTORANGE_OFF"}},
        {"autorange 2", [](P p) { qdr615_cmd_autorange(p, 2); }, {}, {}},

        {"channel mode 1",
         [](P p) { qdr615_cmd_channel_mode(p, 1); },
         command_bytes(0x05),
         {"TX_COMMAND_ONLY_CH1"}},
        {"channel mode 2",
         [](P p) { qdr615_cmd_channel_mode(p, 2); },
         command_bytes(0x06),
         {"TX_COMMAND_ONLY_CH2"}},
        {"channel mode 3",
         [](P p) { qdr615_cmd_channel_mode(p, 3); },
         command_bytes(0x07),
         {"TX_COMMAND_DUAL_CH"}},
        {"channel mode 0", [](P p) { qdr615_cmd_channel_mode(p, 0); }, {}, {}},
        {"channel mode 4", [](P p) { qdr615_cmd_channel_mode(p, 4); }, {}, {}},

        {"edge 1",
         [](P p) { qdr615_cmd_trigger_edge(p, 1); },
         command_bytes(0x1D),
         {"TX_COMMAND_RISING_TRIG_SLOPE"}},
        {"edge 2",
         [](P p) { qdr615_cmd_trigger_edge(p, 2); },
         command_bytes(0x1E),
         {"TX_COMMAND_FALLING_TRIG_SLOPE"}},
        {"edge 0", [](P p) { qdr615_cmd_trigger_edge(p, 0); }, {}, {}},
        {"edge 3", [](P p) { qdr615_cmd_trigger_edge(p, 3); }, {}, {}},

        {"limits 40 200",
         [](P p) { qdr615_cmd_trigger_limits(p, 40, 200); },
         {0x0F, 0x2E, 0x28, 0xC8, 0xD3, 0x04},
         {"TX_COMMAND_WRITE_TRIG_LIMITS"}},
        {"limits 300 -1",
         [](P p) { qdr615_cmd_trigger_limits(p, 300, -1); },
         command_bytes(0x2E, 0x2C, 0xFF),
         {"TX_COMMAND_WRITE_TRIG_LIMITS"}},

        {"trigger mode 0",
         [](P p) { qdr615_cmd_trigger_mode(p, 0); },
         command_bytes(0x1F),
         {"TX_COMMAND_NORMAL_TRIGGER_MODE"}},
        {"trigger mode 1",
         [](P p) { qdr615_cmd_trigger_mode(p, 1); },
         command_bytes(0x20),
         {"TX_COMMAND_RUN_TRIGGER_MODE"}},
        {"trigger mode 2",
         [](P p) { qdr615_cmd_trigger_mode(p, 2); },
         command_bytes(0x21),
         {"TX_COMMAND_ONCE_TRIGGER_MODE"}},
        {"trigger mode 3",
         [](P p) { qdr615_cmd_trigger_mode(p, 3); },
         command_bytes(0x22),
         {"TX_COMMAND_ROLL_TRIGGER_MODE"}},
        {"trigger mode 4", [](P p) { qdr615_cmd_trigger_mode(p, 4); }, {}, {}},
        {"trigger mode -1",
         [](P p) { qdr615_cmd_trigger_mode(p, static_cast<uint32_t>(-1)); },
         {},
         {}},

        {"trigger chan 1",
         [](P p) { qdr615_cmd_trigger_chan(p, 1); },
         command_bytes(0x1B),
         {"TX_COMMAND_TRIG_ON_CH1"}},
        {"trigger chan 2",
         [](P p) { qdr615_cmd_trigger_chan(p, 2); },
         command_bytes(0x1C),
         {"TX_COMMAND_TRIG_ON_CH2"}},
        {"trigger chan 3",
         [](P p) { qdr615_cmd_trigger_chan(p, 3); },
         command_bytes(0x1B),
         {"TX_COMMAND_TRIG_ON_CH1"}},
        {"trigger chan 6",
         [](P p) { qdr615_cmd_trigger_chan(p, 6); },
         command_bytes(0x1C),
         {"TX_COMMAND_TRIG_ON_CH2"}},
        {"trigger chan 4", [](P p) { qdr615_cmd_trigger_chan(p, 4); }, {}, {}},
        {"trigger chan 0", [](P p) { qdr615_cmd_trigger_chan(p, 0); }, {}, {}},

        {"coupling 1 AC",
         [](P p) { qdr615_cmd_input_coupling(p, 1, 1); },
         command_bytes(0x08),
         {"TX_COMMAND_AC_CH1"}},
        {"coupling 1 DC",
         [](P p) { qdr615_cmd_input_coupling(p, 1, 2); },
         command_bytes(0x09),
         {"TX_COMMAND_DC_CH1"}},
        {"coupling 2 AC",
         [](P p) { qdr615_cmd_input_coupling(p, 2, 1); },
         command_bytes(0x0F),
         {"TX_COMMAND_AC_CH2"}},
        {"coupling 2 DC",
         [](P p) { qdr615_cmd_input_coupling(p, 2, 2); },
         command_bytes(0x10),
         {"TX_COMMAND_DC_CH2"}},
        {"coupling 1 3", [](P p) { qdr615_cmd_input_coupling(p, 1, 3); }, {}, {}},
        {"coupling 3 1", [](P p) { qdr615_cmd_input_coupling(p, 3, 1); }, {}, {}},
        {"coupling 0 2", [](P p) { qdr615_cmd_input_coupling(p, 0, 2); }, {}, {}},

        {"probe 1 x1",
         [](P p) { qdr615_cmd_probe_mode(p, 1, 1); },
         command_bytes(0x0D),
         {"TX_COMMAND_PROBE_X1_CH1"}},
        {"probe 1 x10",
         [](P p) { qdr615_cmd_probe_mode(p, 1, 10); },
         command_bytes(0x0E),
         {"TX_COMMAND_PROBE_X10_CH1"}},
        {"probe 2 x1",
         [](P p) { qdr615_cmd_probe_mode(p, 2, 1); },
         command_bytes(0x14),
         {"TX_COMMAND_PROBE_X1_CH2"}},
        {"probe 2 x10",
         [](P p) { qdr615_cmd_probe_mode(p, 2, 10); },
         command_bytes(0x15),
         {"TX_COMMAND_PROBE_X10_CH2"}},
        {"probe 1 x2", [](P p) { qdr615_cmd_probe_mode(p, 1, 2); }, {}, {}},
        {"probe 3 x10", [](P p) { qdr615_cmd_probe_mode(p, 3, 10); }, {}, {}},

        {"y pos 1 300",
         [](P p) { qdr615_cmd_y_pos(p, 1, 300); },
         command_bytes(0x26, 44),
         {"TX_COMMAND_SET_YPOS_CH1"}},
        {"y pos 2 7",
         [](P p) { qdr615_cmd_y_pos(p, 2, 7); },
         command_bytes(0x27, 7),
         {"TX_COMMAND_SET_YPOS_CH2"}},
        {"y pos 3 7", [](P p) { qdr615_cmd_y_pos(p, 3, 7); }, {}, {}},

        {"volt div 3 5",
         [](P p) { qdr615_cmd_volt_div(p, 3, 5); },
         {0x0F, 0x24, 0x05, 0x00, 0xC8, 0x04, 0x0F, 0x25, 0x05, 0x00, 0xC7, 0x04},
         {"TX_COMMAND_SET_VOLT_DIV_CH1", "TX_COMMAND_SET_VOLT_DIV_CH2"}},
        {"volt div 1 5",
         [](P p) { qdr615_cmd_volt_div(p, 1, 5); },
         command_bytes(0x24, 5),
         {"TX_COMMAND_SET_VOLT_DIV_CH1"}},
        {"volt div 2 261",
         [](P p) { qdr615_cmd_volt_div(p, 2, 261); },
         command_bytes(0x25, 5),
         {"TX_COMMAND_SET_VOLT_DIV_CH2"}},
        {"volt div 0 5", [](P p) { qdr615_cmd_volt_div(p, 0, 5); }, {}, {}},
        {"volt div 4 5", [](P p) { qdr615_cmd_volt_div(p, 4, 5); }, {}, {}},

        {"timebase 10",
         [](P p) { qdr615_cmd_timebase(p, 10); },
         {0x0F, 0x23, 0x0A, 0x00, 0xC4, 0x04},
         {"TX_COMMAND_SET_TIMEBASE"}},
        {"timebase 266",
         [](P p) { qdr615_cmd_timebase(p, 266); },
         command_bytes(0x23, 0x0A),
         {"TX_COMMAND_SET_TIMEBASE"}},

        {"gnd 1 on",
         [](P p) { qdr615_cmd_gnd(p, 1, 1); },
         command_bytes(0x0A),
         {"TX_COMMAND_REF_GND_CH1"}},
        {"gnd 1 off",
         [](P p) { qdr615_cmd_gnd(p, 1, 0); },
         command_bytes(0x0B),
         {"TX_COMMAND_CLEAR_GND_CH1"}},
        {"gnd 2 on",
         [](P p) { qdr615_cmd_gnd(p, 2, 1); },
         command_bytes(0x11),
         {"TX_COMMAND_REF_GND_CH2"}},
        {"gnd 2 0",
         [](P p) { qdr615_cmd_gnd(p, 2, 0); },
         command_bytes(0x12),
         {"TX_COMMAND_CLEAR_GND_CH2"}},
        {"gnd 2 2",
         [](P p) { qdr615_cmd_gnd(p, 2, 2); },
         command_bytes(0x12),
         {"TX_COMMAND_CLEAR_GND_CH2"}},
        {"gnd 2 -1",
         [](P p) { qdr615_cmd_gnd(p, 2, -1); },
         command_bytes(0x12),
         {"TX_COMMAND_CLEAR_GND_CH2"}},
        {"gnd 0 1", [](P p) { qdr615_cmd_gnd(p, 0, 1); }, {}, {}},
        {"gnd 3 0", [](P p) { qdr615_cmd_gnd(p, 3, 0); }, {}, {}},

        {"level 128",
         [](P p) { qdr615_cmd_trigger_level(p, 128); },
         command_bytes(0x28, 0x80),
         {"TX_COMMAND_SET_TRIG_LEVEL"}},
        {"level -1",
         [](P p) { qdr615_cmd_trigger_level(p, -1); },
         command_bytes(0x28, 0xFF),
         {"TX_COMMAND_SET_TRIG_LEVEL"}},
    };
    // All rows run one after another on the same connection, so each row's marker also separates
    // its bytes from the next row's.
    for (const command_case &c : cases) {
        SCOPED_TRACE(c.label);
        // The live port is passed as the marker port, so the marker always reaches the scope even
        // when the call itself must send nothing.
        expect_sent(c.call, c.frames, c.names, device.port);
    }
}

TEST_F(Commands, SendingLeavesTheRecordAlone) {
    // The whole record is copied before any sends so it can be compared byte for byte afterwards.
    const scope_device before = device;
    qdr615_cmd_hold(device.port, 1);
    qdr615_cmd_timebase(device.port, 12);
    qdr615_cmd_volt_div(device.port, 3, 4);
    // Hold 1, timebase 12 and volt div 3 give four six-byte frames. Waiting for all 24 bytes makes
    // sure every send has happened before the record is compared.
    EXPECT_EQ(scope.receive(4 * 6).size(), 24u);
    // None of the three exports may change any byte of device.
    EXPECT_EQ(std::memcmp(&before, &device, sizeof device), 0);
}

// A handle that does not name the current port must send nothing. This holds even when the
// descriptor behind an old handle now belongs to a new port.
TEST_F(Commands, StaleOrForeignHandlesReachNoOpenPort) {
    intptr_t first_fd = -1;
    // Records the descriptor behind the first port so that its reuse can be checked below.
    ASSERT_TRUE(handle_lookup(device.port, handle_kind::port, &first_fd));
    // Keeps the old handle value for use after the disconnect.
    const qdr615_handle stale = device.port;

    // A second scope opened now; after disconnect its port takes the freed
    // descriptor number.
    test_support::PtyScopePeer second{test_support::PtyScopePeer::PortEnd::kept};
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(qdr615_disconnect(&device), 1);
    ASSERT_EQ(qdr615_connect(&device, second.path().c_str(), nullptr), 1);
    intptr_t second_fd = -1;
    ASSERT_TRUE(handle_lookup(device.port, handle_kind::port, &second_fd));
    ASSERT_EQ(second_fd, first_fd) << "descriptor not reused; the case is not exercised";
    // The descriptor is the same but the handle is not, so the new connection's handle can be told
    // apart from the stale one.
    EXPECT_NE(device.port, stale);

    // The entries are the stale port handle, the invalid constant, zero, the device's stop event
    // and reader thread handles, and the raw descriptor number itself, which now belongs to the
    // live port.
    const qdr615_handle foreign[] = {stale,
                                     QDR615_INVALID_HANDLE,
                                     0,
                                     device.stop_event,
                                     device.reader_thread,
                                     static_cast<qdr615_handle>(first_fd)};
    for (const qdr615_handle h : foreign) {
        SCOPED_TRACE(h);
        // The lowest-level write is expected to return 0 for every one of these handles.
        EXPECT_EQ(write_port(h, kBeep.data(), kBeep.size()), 0);
        // Cleared after write_port so the trace reflects only the calls that follow.
        std::filesystem::remove(home.trace_file());
        qdr615_cmd_beep(h);
        qdr615_cmd_volt_div(h, 3, 9);
        qdr615_cmd_trigger_level(h, 77);
        qdr615_cmd_beep(device.port);  // marker on the live port
        // Exactly the marker must arrive. A frame sent through a foreign handle that reached the
        // reused descriptor would arrive ahead of it and fail the comparison.
        EXPECT_EQ(second.receive(kBeep.size()), kBeep);
        // Only the marker is traced, so the calls made with foreign handles log nothing.
        EXPECT_EQ(home.trace_lines(), std::vector<std::string>{"SENT - TX_COMMAND_BEEP"});
    }
}

}  // namespace
