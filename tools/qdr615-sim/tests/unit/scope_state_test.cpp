/*
 * Tests the byte layout of the settings frame produced by settings_frame. Starting from a state
 * where every setting is off or zero, each case changes one setting and expects exactly one byte
 * to change, to a given value. Setting everything at once must leave the bytes no case names at
 * zero. The last test bounds the default-constructed state.
 */
#include "scope_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace qdr615sim {
namespace {

// byte is the frame index the change must reach; every other byte must stay as in the zero frame.
struct LayoutCase {
    std::string name;
    std::function<void(ScopeState &)> change;
    size_t byte;
    uint8_t value;  // the byte's value after the change, from a zeroed state
};

// Every setting off or zero: the frame then holds only start byte and code.
ScopeState zero_state() {
    ScopeState s;
    for (auto &ch : s.channel)
        ch = ChannelSettings{false, 0, false, 0, false, false};
    s.timebase = 0;
    // kNormal and trigger channel 1 are the values that encode as zero; roll writes 3 and once
    // writes 2 to byte 19, and channel 2 sets bit 0x80 of byte 21.
    s.trigger_mode = TriggerMode::kNormal;
    s.trigger_channel = 1;
    s.trigger_level = s.trigger_lower_limit = s.trigger_upper_limit = 0;
    return s;
}

TEST(SettingsFrame, EachSettingLandsWhereTheDecoderReadsIt) {
    const std::vector<LayoutCase> cases = {
        {"ch1 volt/div", [](ScopeState &s) { s.channel[0].volt_div = 11; }, 3, 11},
        {"ch2 volt/div", [](ScopeState &s) { s.channel[1].volt_div = 13; }, 4, 13},
        {"ch1 DC", [](ScopeState &s) { s.channel[0].dc = true; }, 5, 0x40},
        {"ch1 ground", [](ScopeState &s) { s.channel[0].ground = true; }, 5, 0x80},
        {"ch2 DC", [](ScopeState &s) { s.channel[1].dc = true; }, 7, 0x40},
        {"ch2 ground", [](ScopeState &s) { s.channel[1].ground = true; }, 7, 0x80},
        {"timebase", [](ScopeState &s) { s.timebase = 34; }, 9, 34},
        {"ch1 probe x10", [](ScopeState &s) { s.channel[0].probe_x10 = true; }, 10, 0x01},
        {"ch2 probe x10", [](ScopeState &s) { s.channel[1].probe_x10 = true; }, 10, 0x02},
        {"ch1 on", [](ScopeState &s) { s.channel[0].on = true; }, 10, 0x04},
        {"ch2 on", [](ScopeState &s) { s.channel[1].on = true; }, 10, 0x08},
        {"hold", [](ScopeState &s) { s.hold = true; }, 10, 0x80},
        {"ch1 y", [](ScopeState &s) { s.channel[0].y_pos = 200; }, 12, 200},
        {"ch2 y", [](ScopeState &s) { s.channel[1].y_pos = 7; }, 14, 7},
        {"level", [](ScopeState &s) { s.trigger_level = 99; }, 16, 99},
        {"lower limit", [](ScopeState &s) { s.trigger_lower_limit = 40; }, 17, 40},
        {"upper limit", [](ScopeState &s) { s.trigger_upper_limit = 201; }, 18, 201},
        {"roll", [](ScopeState &s) { s.trigger_mode = TriggerMode::kRoll; }, 19, 3},
        {"once", [](ScopeState &s) { s.trigger_mode = TriggerMode::kOnce; }, 19, 2},
        {"falling", [](ScopeState &s) { s.falling_edge = true; }, 21, 0x08},
        {"bit 4", [](ScopeState &s) { s.trigger_bit4 = true; }, 21, 0x10},
        {"trigger on ch2", [](ScopeState &s) { s.trigger_channel = 2; }, 21, 0x80},
    };
    // The zero frame must hold only the start byte 0x0F and code 0x2F, so that any non-zero byte
    // in a case comes from its one change.
    const SettingsFrame base = settings_frame(zero_state());
    for (size_t i = 2; i < base.size(); ++i)
        EXPECT_EQ(base[i], 0) << "byte " << i;
    EXPECT_EQ(base[0], 0x0F);
    EXPECT_EQ(base[1], 0x2F);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopeState s = zero_state();
        c.change(s);
        const SettingsFrame f = settings_frame(s);
        // Every byte is compared, so a change that leaks into a second byte fails too.
        for (size_t i = 0; i < f.size(); ++i)
            EXPECT_EQ(f[i], i == c.byte ? c.value : base[i]) << "byte " << i;
    }
}

TEST(SettingsFrame, UninterpretedBytesStayZeroWithEverythingSet) {
    ScopeState s;
    for (auto &ch : s.channel)
        ch = ChannelSettings{true, 255, true, 255, true, true};
    s.hold = s.autorange = s.falling_edge = s.trigger_bit4 = true;
    s.trigger_channel = 2;
    s.trigger_mode = TriggerMode::kRoll;
    s.timebase = s.trigger_level = s.trigger_lower_limit = s.trigger_upper_limit = 255;
    // These are the bytes some setting writes to; the rest must stay zero even with every setting
    // at its largest value.
    const std::set<size_t> interpreted = {0, 1, 3, 4, 5, 7, 9, 10, 12, 14, 16, 17, 18, 19, 21};
    const SettingsFrame f = settings_frame(s);
    for (size_t i = 0; i < f.size(); ++i) {
        if (!interpreted.count(i)) {
            EXPECT_EQ(f[i], 0) << "byte " << i;
        }
    }
    // Flag bytes combine the single-bit cases: 0x40 | 0x80 = 0xC0; 0x01 | 0x02 | 0x04 | 0x08 |
    // 0x80 = 0x8F; 0x08 | 0x10 | 0x80 = 0x98.
    EXPECT_EQ(f[5], 0xC0);
    EXPECT_EQ(f[10], 0x8F);
    EXPECT_EQ(f[21], 0x98);
}

TEST(SettingsFrame, PowerOnStateIsSensible) {
    const ScopeState s;
    for (const auto &ch : s.channel) {
        EXPECT_TRUE(ch.on);
        EXPECT_FALSE(ch.ground);
        // 13 and 34 are the last volts-per-division and timebase indexes the waveform tables have
        // entries for.
        EXPECT_LE(ch.volt_div, 13);
    }
    EXPECT_LE(s.timebase, 34);
    EXPECT_FALSE(s.hold);
    EXPECT_EQ(s.trigger_mode, TriggerMode::kRun);
    EXPECT_LE(s.trigger_lower_limit, s.trigger_upper_limit);
}

}  // namespace
}  // namespace qdr615sim
