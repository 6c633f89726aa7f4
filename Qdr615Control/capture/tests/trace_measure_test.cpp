/*
 * Checks MeasureTrace on 256-sample traces built from known waveforms, and the one-line summary
 * MeasuresText makes of the result. Each case gives the exact minimum and maximum, the mean with a
 * tolerance, and whether a period must be found and how close. Peak-to-peak is checked as maximum
 * minus minimum. Noise adds a repeatable -1, 0 or +1 per sample, so noisy cases move the extremes
 * by one count at most.
 */
#include "qdr615control/trace_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace qdr615control {
namespace {

std::vector<uint8_t> Trace(const std::function<double(int)> &value) {
    std::vector<uint8_t> samples(256);
    for (int i = 0; i < 256; ++i) {
        // Each value is rounded to the nearest count before the cast. Every generator here stays
        // within 0 to 255, so no value wraps.
        samples[i] = static_cast<uint8_t>(std::lround(value(i)));
    }
    return samples;
}

// Deterministic +-1 count of noise.
int Noise(int i) {
    // The remainder of a prime multiple modulo 3 cycles through the three offsets: i=0 gives -1,
    // i=1 gives 7919 mod 3 = 2, so +1, and i=2 gives 0.
    return static_cast<int>((i * 7919u) % 3) - 1;
}

struct MeasureCase {
    const char *name;
    std::vector<uint8_t> samples;
    uint8_t minimum, maximum;
    double mean, mean_tolerance;
    std::optional<double> period;
    double period_tolerance;
};

TEST(TraceMeasure, KnownWaveforms) {
    const double pi = std::numbers::pi;
    // The slow sine's mean tolerance of 1000 leaves its mean unchecked, since 256 samples cover
    // only 1.28 periods of 200.
    const std::vector<MeasureCase> cases = {
        // Square between 40 and 200, 32 samples a period, half high.
        {"square", Trace([](int i) { return (i % 32) < 16 ? 200 : 40; }), 40, 200, 120, 0.01, 32.0,
         0.01},
        {"square with noise", Trace([](int i) { return ((i % 32) < 16 ? 200 : 40) + Noise(i); }),
         39, 201, 120, 0.5, 32.0, 0.01},
        // Sine of amplitude 100 around 128, 25.6 samples a period (1 kHz on 1 ms/div).
        {"sine", Trace([pi](int i) { return 128 + 100 * std::sin(2 * pi * i / 25.6); }), 28, 228,
         128, 1.0, 25.6, 0.1},
        {"sine with noise",
         Trace([pi](int i) { return 128 + 100 * std::sin(2 * pi * i / 51.2) + Noise(i); }), 27, 229,
         128, 1.5, 51.2, 0.2},
        // Grounded input: a flat line with noise has no period.
        {"flat ground line", Trace([](int i) { return 128 + Noise(i); }), 127, 129, 128, 0.1,
         std::nullopt, 0},
        {"flat at zero", std::vector<uint8_t>(256, 0), 0, 0, 0, 0, std::nullopt, 0},
        // Less than two whole periods: no period.
        {"slow sine", Trace([pi](int i) { return 128 + 100 * std::sin(2 * pi * i / 200.0); }), 28,
         228, 0, 1000, std::nullopt, 0},
    };
    for (const MeasureCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TraceMeasures m = MeasureTrace(c.samples);
        EXPECT_EQ(m.minimum, c.minimum);
        EXPECT_EQ(m.maximum, c.maximum);
        EXPECT_EQ(m.peak_to_peak, c.maximum - c.minimum);
        EXPECT_NEAR(m.mean, c.mean, c.mean_tolerance);
        // An assert, so the measured period is dereferenced only when both sides agree that one
        // exists.
        ASSERT_EQ(m.period.has_value(), c.period.has_value());
        if (c.period) {
            EXPECT_NEAR(*m.period, *c.period, c.period_tolerance);
        }
    }
}

TEST(TraceMeasure, Text) {
    // The fields are minimum, maximum, peak_to_peak, mean and period, in that order. 101.25 is
    // expected as 101.2 and 25.64 as 25.6, which fixes one decimal.
    TraceMeasures m{12, 200, 188, 101.25, 25.64};
    EXPECT_EQ(MeasuresText(m), "min 12 max 200 pp 188 mean 101.2 period 25.6");
    m.period.reset();
    EXPECT_EQ(MeasuresText(m), "min 12 max 200 pp 188 mean 101.2 period -");
    // An empty trace must give all zeros and no period rather than fail.
    EXPECT_EQ(MeasuresText(MeasureTrace({})), "min 0 max 0 pp 0 mean 0.0 period -");
}

}  // namespace
}  // namespace qdr615control
