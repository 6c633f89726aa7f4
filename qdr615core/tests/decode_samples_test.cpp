// Sample frames: channel flags, triplet order, trace_min/trace_max, and a
// channel that is off keeping its trace.
#include <gtest/gtest.h>

#include <string>

#include "rx_test_record.h"

using namespace qdr615;  // the library's internals under test

namespace {

using rx_test::TestRecord;

// A previous trace that no frame below carries.
void fill_previous(scope_device &d) {
    // Trace extremes of 1 and 2 and samples of 0xEE ^ i, unlike any triplet sample_frame yields,
    // so a kept or overwritten trace shows.
    for (channel_state &c : d.channel) {
        c.trace_min = 1;
        c.trace_max = 2;
        for (int i = 0; i < 256; ++i)
            c.samples[i] = static_cast<uint8_t>(0xEE ^ i);
    }
}

TEST(DecodeSamples, ChannelFlagsSelectTripletsAndTheOffChannelKeepsItsTrace) {
    struct Case {
        uint8_t flags;
        uint32_t length;
        int32_t probe1, probe2;
    };
    // Length is 7 plus 768 (256 triplets of 3 bytes) per channel on: 0x00 gives 7, one channel
    // 775, both 1543. Bit 0 sets channel 1's probe to x10 and bit 1 channel 2's, so 0x0D gives
    // probes 10 and 1 and 0x06 gives 1 and 10.
    const Case cases[] = {
        {0x00, 7, 1, 1},    {0x04, 775, 1, 1},   {0x08, 775, 1, 1},
        {0x0C, 1543, 1, 1}, {0x0D, 1543, 10, 1}, {0x0B, 775, 10, 10},
        {0x06, 775, 1, 10}, {0xF4, 775, 1, 1},  // bits 4..7 mean nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("byte 2 = " + std::to_string(c.flags));
        TestRecord record;
        scope_device &d = record.device();
        fill_previous(d);
        const scope_device before = d;

        record.feed(test_support::sample_frame(c.flags));

        ASSERT_EQ(record.notifications().size(), 1u);
        EXPECT_EQ(record.notifications()[0].message, WM_SCOPE_SAMPLES);
        EXPECT_EQ(record.notifications()[0].frame.size(), c.length);
        EXPECT_EQ(record.notifications()[0].fault, nullptr);
        EXPECT_EQ(record.stream().used, 0u);
        EXPECT_EQ(d.channel[0].probe, c.probe1);
        EXPECT_EQ(d.channel[1].probe, c.probe2);
        for (int ch = 0; ch < 2; ++ch) {
            SCOPED_TRACE("channel " + std::to_string(ch + 1));
            // Bit 2 turns channel 1 on and bit 3 channel 2.
            const bool on = (c.flags & (ch == 0 ? 0x04 : 0x08)) != 0;
            const channel_state &now = d.channel[ch];
            EXPECT_EQ(now.enabled, on ? 1 : 0);
            if (!on) {
                EXPECT_EQ(0, std::memcmp(now.samples, before.channel[ch].samples, 256));
                // A channel that is off keeps its samples, but its extremes become the empty
                // range: min 255, max 0.
                EXPECT_EQ(now.trace_min, 255);
                EXPECT_EQ(now.trace_max, 0);
                continue;
            }
            // Each triplet gives the sample first, then a value for the minimum and one for the
            // maximum; low and high start at opposite ends so the first triplet sets both.
            uint8_t low = 255, high = 0;
            for (int i = 0; i < 256; ++i) {
                const auto t = test_support::distinct_triplet(ch + 1, i);
                ASSERT_EQ(now.samples[i], t[0]) << "sample " << i;
                low = std::min(low, t[1]);
                high = std::max(high, t[2]);
            }
            EXPECT_EQ(now.trace_min, low);
            EXPECT_EQ(now.trace_max, high);
        }
    }
}

// With both channels on, channel 1's extremes come from its own triplets only,
// though channel 2's reach further.
TEST(DecodeSamples, MinAndMaxPerChannel) {
    // Channel 1's minimum runs 30..90 and its maximum 40..200 over i = 0..255, so its extremes are
    // 30 (i = 0) and 200 (i = 255); channel 2's fixed 5 and 250 lie beyond both.
    auto triplet = [](int channel, int i) -> std::array<uint8_t, 3> {
        if (channel == 2)
            return {128, 5, 250};
        return {static_cast<uint8_t>(i), static_cast<uint8_t>(30 + i * 60 / 255),
                static_cast<uint8_t>(40 + i * 160 / 255)};
    };
    TestRecord record;
    record.feed(test_support::sample_frame(0x0C, triplet));
    const scope_device &d = record.device();
    EXPECT_EQ(d.channel[0].trace_min, 30);
    EXPECT_EQ(d.channel[0].trace_max, 200);
    EXPECT_EQ(d.channel[1].trace_min, 5);
    EXPECT_EQ(d.channel[1].trace_max, 250);
}

}  // namespace
