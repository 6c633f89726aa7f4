/*
 * Tests the screen values and sample frames from waveform.h against the default signals. trace
 * evaluates screen_value without noise at the frame's sample times. triplets reads one channel's
 * value, low and high bytes out of a sample_frame, given the frame's channel flags. Together they
 * check the scaling by volts per division, probe and coupling, the number of periods a timebase
 * shows, and the exact ground line. They also check the frame layout, the seeded noise, clamping
 * at the screen edges, and find_trigger on either edge and channel.
 */
#include "waveform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qdr615sim {
namespace {

// Shared by all tests so trace and sample_frame see the same signals.
const std::array<Signal, 2> kSignals = default_signals();

// Noise-free values of one channel at the frame's sample times.
std::vector<double> trace(const ScopeState &s, size_t c, double t0 = 0.0) {
    std::vector<double> v;
    for (size_t i = 0; i < kSamplesPerChannel; ++i)
        v.push_back(screen_value(s.channel[c], kSignals[c], t0 + sample_interval(s.timebase) * i));
    return v;
}

// A sample's value with its low and high bytes, in frame order.
struct Triplet {
    uint8_t value, low, high;
};

// Triplets of channel index c from a sample frame.
std::vector<Triplet> triplets(const std::vector<uint8_t> &frame, size_t c) {
    const bool on1 = frame[2] & 0x04, on2 = frame[2] & 0x08;
    // Both channels on: each sample group is 6 bytes (channel 1, then channel 2); one channel on:
    // 3 bytes.
    const size_t stride = 3 * ((on1 ? 1 : 0) + (on2 ? 1 : 0));
    // Samples start after the five header bytes, and channel 2 is shifted by three only when
    // channel 1 shares the group; with both on, channel 2's sample i is at 8 + 6i.
    const size_t offset = 5 + ((c == 1 && on1) ? 3 : 0);
    std::vector<Triplet> out;
    for (size_t i = 0; i < kSamplesPerChannel; ++i) {
        const size_t p = offset + i * stride;
        out.push_back({frame[p], frame[p + 1], frame[p + 2]});
    }
    return out;
}

struct ScaleCase {
    std::string name;
    uint8_t volt_div;
    bool probe_x10;
    bool dc;
    // Expected values come from 32 counts per division around y = 100; the mean is taken over
    // whole periods, so the sine averages out to the offset.
    double mean, low, high;  // over whole periods, in counts with y at 100
};

// Worked values: at 1 V/div DC, 32 counts per volt give 100 + 32 = 132 mean and ±64, so 68 to 196.
// At 2 V/div it is 116 ± 32. AC drops the offset: 100 ± 64. A x10 probe turns 1 V/div into 10
// V/div: 3.2 counts per volt, 103.2 ± 6.4. 0.5 V x10 is 5 V/div: 106.4 ± 12.8.
TEST(Waveform, VoltsPerDivProbeAndCouplingScaleTheSine) {
    // Channel 1: 2 V amplitude on 1 V offset, 32 counts per division.
    const std::vector<ScaleCase> cases = {
        {"1 V/div DC", 4, false, true, 132, 68, 196},
        {"2 V/div DC", 3, false, true, 116, 84, 148},
        {"1 V/div AC", 4, false, false, 100, 36, 164},
        {"1 V/div x10 DC", 4, true, true, 103.2, 96.8, 109.6},
        {"5 V/div (0.5 V x10) DC", 5, true, true, 106.4, 93.6, 119.2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopeState s;
        s.timebase = 14;  // 1 ms/div: exactly 10 periods of 1 kHz
        s.channel[0] = ChannelSettings{true, c.volt_div, c.probe_x10, 100, c.dc, false};
        const auto v = trace(s, 0);
        double sum = 0;
        for (double x : v)
            sum += x;
        EXPECT_NEAR(sum / v.size(), c.mean, 0.5);
        EXPECT_NEAR(*std::min_element(v.begin(), v.end()), c.low, 0.5);
        EXPECT_NEAR(*std::max_element(v.begin(), v.end()), c.high, 0.5);
    }
}

TEST(Waveform, TimebaseSetsHowManyPeriodsAFrameShows) {
    // Each pair is a timebase index and the number of 1 kHz periods one frame must hold: 5, 10, 20
    // and 50.
    const std::vector<std::pair<uint8_t, int>> cases = {{13, 5}, {14, 10}, {15, 20}, {16, 50}};
    for (const auto &[timebase, periods] : cases) {
        ScopeState s;
        s.timebase = timebase;
        // With AC coupling the sine is centred on 128, so upward crossings of 128 count whole
        // periods.
        s.channel[0].dc = false;             // centred on y: count upward midline crossings
        // Starting 0.5 ms in puts the first sample on a falling midline crossing of the 1 kHz
        // sine, so it is not counted as a rising one.
        const auto v = trace(s, 0, 0.0005);  // start half a period in
        int rising = 0;
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i - 1] < 128 && v[i] >= 128)
                ++rising;
        EXPECT_EQ(rising, periods) << "timebase " << int(timebase);
    }
}

TEST(Waveform, OutOfTableIndexesReadAsTheLastEntry) {
    // Indexes past the table read as its last entry: volts-per-div 200 reads as 13 and timebase
    // 255 as 34; a x10 probe multiplies volts per division by ten.
    EXPECT_EQ(volts_per_div(200, false), volts_per_div(13, false));
    EXPECT_EQ(volts_per_div(13, true), 10 * volts_per_div(13, false));
    EXPECT_EQ(seconds_per_div(255), seconds_per_div(34));
    EXPECT_EQ(seconds_per_div(34), 3600.0);
    EXPECT_EQ(seconds_per_div(0), 25e-9);
}

TEST(Waveform, GroundIsAnExactFlatLineAtThePosition) {
    // Ground must ignore noise, so every seed gives 37 in all three bytes of every sample.
    for (uint64_t seed : {1u, 2u, 99u}) {
        ScopeState s;
        s.channel[1].ground = true;
        s.channel[1].y_pos = 37;
        Noise noise(seed);
        const auto frame = sample_frame(s, kSignals, 0.123, noise);
        for (const auto &t : triplets(frame, 1)) {
            EXPECT_EQ(t.value, 37);
            EXPECT_EQ(t.low, 37);
            EXPECT_EQ(t.high, 37);
        }
    }
}

TEST(Waveform, FrameLayoutFollowsTheChannelsThatAreOn) {
    const std::vector<std::tuple<bool, bool, uint8_t, size_t>> cases = {
        {true, true, 0x0C, 1543}, {true, false, 0x04, 775}, {false, true, 0x08, 775}};
    for (const auto &[on1, on2, flags, length] : cases) {
        ScopeState s;
        s.channel[0].on = on1;
        s.channel[1].on = on2;
        // Channel 1's probe bit 0x01 is set so the flags byte must be the on bits ORed with 0x01.
        s.channel[0].probe_x10 = true;
        Noise noise(1);
        const auto f = sample_frame(s, kSignals, 0.0, noise);
        ASSERT_EQ(f.size(), length);
        EXPECT_EQ(f[0], 0x0F);
        EXPECT_EQ(f[1], 0x31);
        EXPECT_EQ(f[2], flags | 0x01);
        EXPECT_EQ(f[3], 0);
        EXPECT_EQ(f[4], 0);
        // Both trailing bytes are zero whatever the length.
        EXPECT_EQ(f[length - 2], 0);
        EXPECT_EQ(f[length - 1], 0);
    }
    // Both on: channel 1's triplet comes first in each group.
    ScopeState s;
    // Grounding both channels at different positions makes each byte's channel visible: 200 at 5 +
    // 6i, 10 at 8 + 6i.
    s.channel[0].ground = s.channel[1].ground = true;
    s.channel[0].y_pos = 200;
    s.channel[1].y_pos = 10;
    Noise noise(1);
    const auto f = sample_frame(s, kSignals, 0.0, noise);
    for (size_t i = 0; i < kSamplesPerChannel; ++i) {
        EXPECT_EQ(f[5 + 6 * i], 200);
        EXPECT_EQ(f[8 + 6 * i], 10);
    }
}

TEST(Waveform, NoiseIsSmallSeededAndInsideLowHigh) {
    ScopeState s;
    // Two generators with seed 7 must give identical frames, and seed 8 a different one.
    Noise a(7), b(7), c(8);
    const auto fa = sample_frame(s, kSignals, 0.5, a);
    const auto fb = sample_frame(s, kSignals, 0.5, b);
    const auto fc = sample_frame(s, kSignals, 0.5, c);
    EXPECT_EQ(fa, fb);
    EXPECT_NE(fa, fc);
    for (size_t ch = 0; ch < 2; ++ch) {
        const auto clean = trace(s, ch, 0.5);
        const auto got = triplets(fa, ch);
        bool any_noise = false;
        for (size_t i = 0; i < got.size(); ++i) {
            // Noise moves a value at most 2 counts from the rounded clean value, and low and high
            // bracket the value.
            EXPECT_LE(std::abs(got[i].value - std::lround(clean[i])), 2) << i;
            EXPECT_LE(got[i].low, got[i].value);
            EXPECT_GE(got[i].high, got[i].value);
            any_noise |= got[i].value != std::lround(clean[i]);
        }
        // At least one sample must differ from the clean value, so noise is not silently off.
        EXPECT_TRUE(any_noise);
    }
}

TEST(Waveform, ValuesClampAtTheScreenEdges) {
    ScopeState s;
    // At index 13 with y 250 the sine swings far past the screen, so every value must be pinned
    // within one count of either edge.
    s.channel[0] = ChannelSettings{true, 13, false, 250, true, false};  // 1 mV/div: huge
    s.channel[1].on = false;
    Noise noise(3);
    const auto got = triplets(sample_frame(s, kSignals, 0.0, noise), 0);
    int tops = 0, bottoms = 0;
    for (const auto &t : got) {
        EXPECT_TRUE(t.value <= 1 || t.value >= 254) << int(t.value);
        tops += t.value >= 254;
        bottoms += t.value <= 1;
    }
    // Both edges must be reached, showing clamping works in both directions.
    EXPECT_GT(tops, 0);
    EXPECT_GT(bottoms, 0);
}

struct TriggerCase {
    std::string name;
    uint8_t channel;
    bool falling;
    uint8_t level;
    bool found;
};

// find_trigger must return a time at or after from where the chosen channel has just crossed the
// level in the chosen direction; levels outside a channel's span must give none.
TEST(Waveform, TriggerFindsTheLevelOnTheChosenEdgeAndChannel) {
    // Channel 1 spans 96..224, channel 2 (square) 128..224, at 1 V/div, y 128.
    const std::vector<TriggerCase> cases = {
        {"ch1 rising mid", 1, false, 160, true},  {"ch1 falling mid", 1, true, 160, true},
        {"ch1 rising low", 1, false, 100, true},  {"ch1 above top", 1, false, 230, false},
        {"ch1 below bottom", 1, true, 90, false}, {"ch2 rising", 2, false, 180, true},
        {"ch2 falling", 2, true, 180, true},      {"ch2 below its bottom", 2, false, 120, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopeState s;
        s.trigger_channel = c.channel;
        s.falling_edge = c.falling;
        s.trigger_level = c.level;
        // A start that is not zero checks that the result is never earlier than from.
        const double from = 0.000123;
        const auto t = find_trigger(s, kSignals, from);
        ASSERT_EQ(t.has_value(), c.found);
        if (!t)
            continue;
        // trigger_channel counts from 1, while channel and signal arrays count from 0.
        const size_t i = c.channel - 1u;
        EXPECT_GE(*t, from);
        const double at = screen_value(s.channel[i], kSignals[i], *t);
        // 5 µs earlier the value must lie on the other side of the level, which shows a crossing
        // in the chosen direction rather than a point that merely touches it.
        const double before = screen_value(s.channel[i], kSignals[i], *t - 5e-6);
        if (c.falling) {
            EXPECT_LE(at, c.level);
            EXPECT_GT(before, c.level);
        } else {
            EXPECT_GE(at, c.level);
            EXPECT_LT(before, c.level);
        }
    }
    ScopeState grounded;
    grounded.channel[0].ground = true;
    // A grounded channel is flat at y_pos, so with the level set there it never crosses it and no
    // trigger is found.
    grounded.trigger_level = grounded.channel[0].y_pos;
    EXPECT_FALSE(find_trigger(grounded, kSignals, 0.0));
}

}  // namespace
}  // namespace qdr615sim
