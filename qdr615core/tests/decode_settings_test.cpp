// Settings frames: each byte into its field, flag bits, autorange untouched.
#include <gtest/gtest.h>

#include <string>

#include "rx_test_record.h"

using namespace qdr615;  // the library's internals under test

namespace {

using rx_test::TestRecord;
using test_support::Bytes;

// Decodes one settings frame into a fresh record through the stream.
void decode(TestRecord &record, const Bytes &frame) {
    // Feeds the frame and requires one settings notification, no fault, and a drained stream.
    record.feed(frame);
    ASSERT_EQ(record.notifications().size(), 1u);
    EXPECT_EQ(record.notifications()[0].message, WM_SCOPE_SETTINGS);
    EXPECT_EQ(record.notifications()[0].fault, nullptr);
    EXPECT_EQ(record.stream().used, 0u);
}

// Value bytes: 3 and 4 the channels' volts per division, 9 the timebase, 12 and 14 the y
// positions, 16 the trigger level, 17 and 18 its lower and upper limits, 19 the trigger mode.
TEST(DecodeSettings, ValueBytesLandInTheirFieldsAndOthersAreIgnored) {
    // Uninterpreted bytes all set, so that reading one of them shows.
    Bytes frame = test_support::settings_frame({{3, 0x13},
                                                {4, 0x24},
                                                {9, 0xC8},
                                                {12, 0x35},
                                                {14, 0x46},
                                                {16, 0x57},
                                                {17, 0x68},
                                                {18, 0x79},
                                                {19, 0xFE}});
    // Every byte from 2 on that is neither a value byte nor one of the flag bytes 5, 7, 10 and 21,
    // which the tests below cover.
    for (size_t i : {2, 6, 8, 11, 13, 15, 20, 22, 23, 24, 25, 26, 27, 28})
        frame[i] = 0xFF;

    TestRecord record;
    decode(record, frame);
    const scope_device &d = record.device();
    EXPECT_EQ(d.channel[0].volt_div, 0x13);
    EXPECT_EQ(d.channel[1].volt_div, 0x24);
    EXPECT_EQ(d.timebase, 0xC8);
    EXPECT_EQ(d.channel[0].y_pos, 0x35);
    EXPECT_EQ(d.channel[1].y_pos, 0x46);
    EXPECT_EQ(d.trigger_level, 0x57);
    EXPECT_EQ(d.trigger_lower_limit, 0x68);
    EXPECT_EQ(d.trigger_upper_limit, 0x79);
    // Even 0xFE, outside the modes 0..3 that echo codes set.
    EXPECT_EQ(d.trigger_mode, 0xFE);  // stored as received
    // The bytes behind the one-byte fields stay zero.
    for (const channel_state &c : d.channel) {
        EXPECT_EQ(c.reserved0[0] | c.reserved0[1] | c.reserved0[2], 0);
        EXPECT_EQ(c.reserved1[0] | c.reserved1[1] | c.reserved1[2], 0);
    }
    EXPECT_EQ(d.reserved3, 0);
}

// Bit 0 sets channel 1's probe to x10, bit 1 channel 2's, bit 2 enables channel 1, bit 3 channel
// 2, and bit 7 sets hold; for example 0x85 sets bits 0, 2 and 7.
TEST(DecodeSettings, ChannelFlagsOfByte10) {
    struct Case {
        uint8_t byte;
        int32_t probe1, probe2, enabled1, enabled2, hold;
    };
    const Case cases[] = {
        {0x85, 10, 1, 1, 0, 1}, {0x00, 1, 1, 0, 0, 0},
        {0x0A, 1, 10, 0, 1, 0}, {0x7F, 10, 10, 1, 1, 0},  // bits 4..6 mean nothing
        {0xF0, 1, 1, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("byte 10 = " + std::to_string(c.byte));
        TestRecord record;
        decode(record, test_support::settings_frame({{10, c.byte}}));
        const scope_device &d = record.device();
        EXPECT_EQ(d.channel[0].probe, c.probe1);
        EXPECT_EQ(d.channel[1].probe, c.probe2);
        EXPECT_EQ(d.channel[0].enabled, c.enabled1);
        EXPECT_EQ(d.channel[1].enabled, c.enabled2);
        EXPECT_EQ(d.hold, c.hold);
    }
}

// Bit 6 selects coupling 2 (else 1) and bit 7 sets ground; for example 0xC0 gives coupling 2 and
// ground 1, 0x80 coupling 1 and ground 1.
TEST(DecodeSettings, InputFlagsOfBytes5And7) {
    struct Case {
        uint8_t byte;
        int32_t coupling, ground;
    };
    const Case cases[] = {
        {0xC0, 2, 1}, {0x00, 1, 0}, {0x40, 2, 0},
        {0x80, 1, 1}, {0x3F, 1, 0},  // bits 0..5 mean nothing
    };
    for (const Case &c : cases) {
        for (int channel : {0, 1}) {
            SCOPED_TRACE("channel " + std::to_string(channel + 1) +
                         " flags = " + std::to_string(c.byte));
            TestRecord record;
            decode(record, test_support::settings_frame({{channel == 0 ? 5u : 7u, c.byte}}));
            const channel_state &mine = record.device().channel[channel];
            const channel_state &other = record.device().channel[1 - channel];
            EXPECT_EQ(mine.coupling, c.coupling);
            EXPECT_EQ(mine.ground, c.ground);
            // The other channel, whose flag byte this case does not set, reads as clear: coupling
            // 1, ground 0.
            EXPECT_EQ(other.coupling, 1);
            EXPECT_EQ(other.ground, 0);
        }
    }
}

// Bit 3 gives edge 2 (else 1), bit 4 sets trigger_bit4, and bit 7 gives trigger channel 2 (else
// 1); for example 0x98 sets bits 7, 4 and 3.
TEST(DecodeSettings, TriggerFlagsOfByte21) {
    struct Case {
        uint8_t byte;
        int32_t edge, bit4, channel;
    };
    const Case cases[] = {
        {0x98, 2, 1, 2}, {0x00, 1, 0, 1}, {0x08, 2, 0, 1},
        {0x10, 1, 1, 1}, {0x80, 1, 0, 2}, {0x67, 1, 0, 1},  // bits 0..2, 5, 6 mean nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("byte 21 = " + std::to_string(c.byte));
        TestRecord record;
        decode(record, test_support::settings_frame({{21, c.byte}}));
        EXPECT_EQ(record.device().trigger_edge, c.edge);
        EXPECT_EQ(record.device().trigger_bit4, c.bit4);
        EXPECT_EQ(record.device().trigger_channel, c.channel);
    }
}

TEST(DecodeSettings, LeavesAutorangeAndTracesAlone) {
    Bytes all_set = test_support::settings_frame();
    // All bits of every byte from 2 on set, to show that no bit reaches autorange or the traces.
    std::fill(all_set.begin() + 2, all_set.end(), 0xFF);
    for (int32_t autorange : {0, 1}) {
        SCOPED_TRACE("autorange " + std::to_string(autorange));
        TestRecord record;
        scope_device &d = record.device();
        d.autorange = autorange;
        for (channel_state &c : d.channel) {
            c.trace_min = 12;
            c.trace_max = 34;
            std::fill(std::begin(c.samples), std::end(c.samples), 0x5A);
        }
        decode(record, all_set);
        EXPECT_EQ(d.autorange, autorange);
        for (const channel_state &c : d.channel) {
            EXPECT_EQ(c.trace_min, 12);
            EXPECT_EQ(c.trace_max, 34);
            EXPECT_EQ(std::count(std::begin(c.samples), std::end(c.samples), 0x5A), 256);
        }
    }
}

}  // namespace
