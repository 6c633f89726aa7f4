// Echo frames: every code 0..40 changes exactly its one setting and is traced
// and notified.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rx_test_record.h"
#include "test_support/private_home.h"
#include "test_support/scope_frames.h"

using namespace qdr615;  // the library's internals under test

namespace {

using rx_test::TestRecord;

// Two opposite starting states, so that every change shows on at least one.
scope_device baseline(bool on) {
    // Zero-initialized first, so every field the loop and lines below leave alone is equal in both
    // baselines and only what an echo sets can differ.
    scope_device d{};
    // One-byte settings start at 7 or 0, both unlike kValue, so a value echo shows a change from
    // either baseline.
    const uint8_t byte = on ? 7 : 0;
    for (channel_state &c : d.channel) {
        c.enabled = on ? 1 : 0;
        c.volt_div = byte;
        c.probe = on ? 10 : 1;
        c.y_pos = byte;
        // AC is 1 and DC is 2: the "on" baseline holds DC and the "off" one AC, so the AC echo
        // changes the first and the DC echo the second.
        c.coupling = on ? 2 : 1;
        c.ground = on ? 1 : 0;
        // The trace extremes and samples are the same in both baselines, and no echo's change
        // touches them.
        c.trace_min = 33;
        c.trace_max = 44;
        for (int i = 0; i < 256; ++i)
            c.samples[i] = static_cast<uint8_t>(i);
    }
    d.hold = on ? 1 : 0;
    d.autorange = on ? 1 : 0;
    d.trigger_bit4 = on ? 1 : 0;
    // Trigger modes 0 and 3 are the two ends of codes 31..34: NORMAL (0) shows a change from the
    // "on" baseline, ROLL (3) from the "off" one, and RUN and ONCE from both.
    d.trigger_mode = on ? 3 : 0;
    d.trigger_edge = on ? 2 : 1;
    d.trigger_channel = on ? 2 : 1;
    d.timebase = byte;
    d.trigger_level = byte;
    d.trigger_lower_limit = byte;
    d.trigger_upper_limit = byte;
    return d;
}

// Copies the channel array and the settings byte range [kSettingsStart, kSettingsEnd) into the
// record, and leaves every other byte of the record as TestRecord made it.
void set_mirror(scope_device &to, const scope_device &from) {
    std::memcpy(to.channel, from.channel, sizeof to.channel);
    std::memcpy(reinterpret_cast<uint8_t *>(&to) + rx_test::kSettingsStart,
                reinterpret_cast<const uint8_t *>(&from) + rx_test::kSettingsStart,
                rx_test::kSettingsEnd - rx_test::kSettingsStart);
}

// 200 differs from both baselines' 7 and 0, so codes 35..40 change their field in either run.
constexpr uint8_t kValue = 200;  // byte 2 of every echo below

// A null change means the echo must leave the mirror as it was, yet it is still traced and
// notified.
struct EchoCase {
    uint8_t code;
    const char *name;
    std::function<void(scope_device &)> change;
};

// Each entry's position equals its code, and its name is the exact text expected after "RECEIVED -
// " in the trace.
const EchoCase kEchoes[] = {
    {0, "TX_COMMAND_RESET", nullptr},
    {1, "TX_COMMAND_BOOTLOADER", nullptr},
    {2, "TX_COMMAND_BEEP", nullptr},
    {3, "TX_COMMAND_KEYBEEP", nullptr},
    {4, "TX_COMMAND_EXT_MEM_TEST", nullptr},
    {5, "TX_COMMAND_ONLY_CH1",
     [](scope_device &d) { d.channel[0].enabled = 1, d.channel[1].enabled = 0; }},
    {6, "TX_COMMAND_ONLY_CH2",
     [](scope_device &d) { d.channel[0].enabled = 0, d.channel[1].enabled = 1; }},
    {7, "TX_COMMAND_DUAL_CH",
     [](scope_device &d) { d.channel[0].enabled = 1, d.channel[1].enabled = 1; }},
    {8, "TX_COMMAND_AC_CH1", [](scope_device &d) { d.channel[0].coupling = 1; }},
    {9, "TX_COMMAND_DC_CH1", [](scope_device &d) { d.channel[0].coupling = 2; }},
    {10, "TX_COMMAND_REF_GND_CH1", [](scope_device &d) { d.channel[0].ground = 1; }},
    {11, "TX_COMMAND_CLEAR_GND_CH1", [](scope_device &d) { d.channel[0].ground = 0; }},
    {12, "TX_COMMAND_dB_REF_CH1", nullptr},
    {13, "TX_COMMAND_PROBE_X1_CH1", [](scope_device &d) { d.channel[0].probe = 1; }},
    {14, "TX_COMMAND_PROBE_X10_CH1", [](scope_device &d) { d.channel[0].probe = 10; }},
    {15, "TX_COMMAND_AC_CH2", [](scope_device &d) { d.channel[1].coupling = 1; }},
    {16, "TX_COMMAND_DC_CH2", [](scope_device &d) { d.channel[1].coupling = 2; }},
    {17, "TX_COMMAND_REF_GND_CH2", [](scope_device &d) { d.channel[1].ground = 1; }},
    {18, "TX_COMMAND_CLEAR_GND_CH2", [](scope_device &d) { d.channel[1].ground = 0; }},
    {19, "TX_COMMAND_dB_REF_CH2", nullptr},
    {20, "TX_COMMAND_PROBE_X1_CH2", [](scope_device &d) { d.channel[1].probe = 1; }},
    {21, "TX_COMMAND_PROBE_X10_CH2", [](scope_device &d) { d.channel[1].probe = 10; }},
    {22, "TX_COMMAND_AUTORANGE_ON", [](scope_device &d) { d.autorange = 1; }},
    {23, "TX_COMMAND_AUTORANGE_OFF", [](scope_device &d) { d.autorange = 0; }},
    {24, "TX_COMMAND_HOLD_ON", [](scope_device &d) { d.hold = 1; }},
    {25, "TX_COMMAND_HOLD_OFF", [](scope_device &d) { d.hold = 0; }},
    {26, "TX_COMMAND_MANUAL_RESTART", nullptr},
    {27, "TX_COMMAND_TRIG_ON_CH1", [](scope_device &d) { d.trigger_channel = 1; }},
    {28, "TX_COMMAND_TRIG_ON_CH2", [](scope_device &d) { d.trigger_channel = 2; }},
    {29, "TX_COMMAND_RISING_TRIG_SLOPE", [](scope_device &d) { d.trigger_edge = 1; }},
    {30, "TX_COMMAND_FALLING_TRIG_SLOPE", [](scope_device &d) { d.trigger_edge = 2; }},
    {31, "TX_COMMAND_NORMAL_TRIGGER_MODE", [](scope_device &d) { d.trigger_mode = 0; }},
    {32, "TX_COMMAND_RUN_TRIGGER_MODE", [](scope_device &d) { d.trigger_mode = 1; }},
    {33, "TX_COMMAND_ONCE_TRIGGER_MODE", [](scope_device &d) { d.trigger_mode = 2; }},
    {34, "TX_COMMAND_ROLL_TRIGGER_MODE", [](scope_device &d) { d.trigger_mode = 3; }},
    {35, "TX_COMMAND_SET_TIMEBASE", [](scope_device &d) { d.timebase = kValue; }},
    {36, "TX_COMMAND_SET_VOLT_DIV_CH1", [](scope_device &d) { d.channel[0].volt_div = kValue; }},
    {37, "TX_COMMAND_SET_VOLT_DIV_CH2", [](scope_device &d) { d.channel[1].volt_div = kValue; }},
    {38, "TX_COMMAND_SET_YPOS_CH1", [](scope_device &d) { d.channel[0].y_pos = kValue; }},
    {39, "TX_COMMAND_SET_YPOS_CH2", [](scope_device &d) { d.channel[1].y_pos = kValue; }},
    {40, "TX_COMMAND_SET_TRIG_LEVEL", [](scope_device &d) { d.trigger_level = kValue; }},
};

class DecodeEcho : public ::testing::Test {
protected:
    // The private home holds the trace file that trace_text reads back.
    void SetUp() override { ASSERT_TRUE(home_.ok()); }
    test_support::PrivateHome home_;
};

TEST_F(DecodeEcho, EveryCodeChangesOnlyItsSettingAndIsTracedAndNotified) {
    // 41 entries, so codes 0 through 40 are all covered.
    ASSERT_EQ(std::size(kEchoes), 41u);
    // The trace file is shared by every record in this test, so the expected text grows by one
    // line per case, 82 lines in the end.
    std::string trace;
    for (const EchoCase &echo : kEchoes) {
        for (const bool on : {false, true}) {
            SCOPED_TRACE(std::string(echo.name) + (on ? " from all on" : " from all off"));
            // A fresh record per case, so its notifications start empty.
            TestRecord record;
            set_mirror(record.device(), baseline(on));
            scope_device expected = baseline(on);
            if (echo.change)
                echo.change(expected);

            record.feed(test_support::command_bytes(echo.code, kValue));

            // The whole mirror is compared, so a change to any field but the expected one fails.
            EXPECT_TRUE(rx_test::same_mirror(record.device(), expected));
            ASSERT_EQ(record.notifications().size(), 1u);
            EXPECT_EQ(record.notifications()[0].message, WM_SCOPE_SETTINGS);
            EXPECT_EQ(record.notifications()[0].fault, nullptr);
            // The notification's copy of the record already holds the changed setting.
            EXPECT_TRUE(rx_test::same_mirror(record.notifications()[0].record, expected));
            // The frame is consumed whole and nothing stays buffered in the stream.
            EXPECT_EQ(record.stream().used, 0u);
            trace += "RECEIVED - " + std::string(echo.name) + "\n";
            EXPECT_EQ(home_.trace_text(), trace);
        }
    }
}

}  // namespace
