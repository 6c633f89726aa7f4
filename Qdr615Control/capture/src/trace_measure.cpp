/*
 * Derives simple measures from one channel's 8-bit samples: minimum, maximum, peak-to-peak and
 * mean. When the trace swings enough and crosses often enough, it also estimates the period in
 * sample indices. MeasureTrace finds the extremes and hands them to Period, which times the rising
 * crossings of the midpoint. MeasuresText puts everything on one line, with "-" where no period
 * was found.
 */
#include "qdr615control/trace_measure.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace qdr615control {
namespace {

// A swing smaller than this is noise on a flat line, not a waveform.
constexpr int kFlatSwing = 8;

// A rising edge counts only after the trace goes below low and then above high, so noise near the
// middle adds no edges. With min 0 and max 100, middle is 50, low is 40 and high is 60.
std::optional<double> Period(std::span<const uint8_t> samples, int minimum, int maximum) {
    const int swing = maximum - minimum;
    if (swing < kFlatSwing) {
        return std::nullopt;
    }
    const double middle = (minimum + maximum) / 2.0;
    const double hysteresis = swing / 10.0;
    const double low = middle - hysteresis;
    const double high = middle + hysteresis;

    bool armed = false;  // the trace has been below `low` since the last edge
    size_t last_below_middle = 0;
    int edges = 0;
    double first_edge = 0;
    double last_edge = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double value = samples[i];
        if (value < middle) {
            last_below_middle = i;
        }
        if (value < low) {
            armed = true;
        } else if (armed && value > high) {
            armed = false;
            // Where the line from the last sample below the middle to the
            // next one crosses the middle.
            const double a = samples[last_below_middle];
            // The current sample is above middle, so last_below_middle is before it and +1 stays
            // in range. b is at least middle while a is below it, so b - a > 0. With a=30 and
            // b=70, the edge sits 0.5 past a.
            const double b = samples[last_below_middle + 1];
            const double edge = static_cast<double>(last_below_middle) + (middle - a) / (b - a);
            if (edges == 0) {
                first_edge = edge;
            }
            last_edge = edge;
            ++edges;
        }
    }
    // At least three edges, which is two whole periods, are needed. The period is the mean
    // spacing: edges at 10.5, 30.5 and 50.5 give (50.5-10.5)/2 = 20.
    if (edges < 3) {
        return std::nullopt;
    }
    return (last_edge - first_edge) / (edges - 1);
}

}  // namespace

TraceMeasures MeasureTrace(std::span<const uint8_t> samples) {
    TraceMeasures m;
    // Empty input returns default-initialised measures.
    if (samples.empty()) {
        return m;
    }
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    m.minimum = *lo;
    m.maximum = *hi;
    // maximum is never below minimum, so the difference fits in uint8_t.
    m.peak_to_peak = static_cast<uint8_t>(m.maximum - m.minimum);
    // Summing in a double keeps 256 or more samples from overflowing.
    m.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    m.period = Period(samples, m.minimum, m.maximum);
    return m;
}

std::string MeasuresText(const TraceMeasures &m) {
    char text[128];
    std::snprintf(text, sizeof text, "min %u max %u pp %u mean %.1f period ", m.minimum, m.maximum,
                  m.peak_to_peak, m.mean);
    std::string out = text;
    if (m.period) {
        std::snprintf(text, sizeof text, "%.1f", *m.period);
        out += text;
    } else {
        out += "-";
    }
    return out;
}

}  // namespace qdr615control
