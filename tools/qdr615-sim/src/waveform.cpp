/*
 * Turns the two input signals and the scope settings into screen counts, trigger times and sample
 * frames. The scale lookups clamp out-of-range indexes to the last table entry. screen_value gives
 * one noise-free point, find_trigger steps it forward to find an edge, and sample_frame calls it
 * four times per sample interval for each channel that is on. The only state touched is the
 * caller's noise generator.
 */
#include "waveform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qdr615sim {
namespace {

constexpr std::array<double, 14> kVoltsPerDivX1 = {20,  10,   4,     2,    1,     0.5,   0.2,
                                                   0.1, 0.05, 0.025, 0.01, 0.005, 0.002, 0.001};

constexpr std::array<double, 35> kSecondsPerDiv = {
    25e-9,  50e-9,  0.1e-6, 0.2e-6, 0.4e-6, 1e-6,  2e-6,  5e-6,  10e-6, 20e-6, 50e-6, 0.1e-3,
    0.2e-3, 0.5e-3, 1e-3,   2e-3,   5e-3,   10e-3, 20e-3, 50e-3, 0.1,   0.2,   0.5,   1,
    2,      5,      10,     20,     30,     60,    120,   300,   900,   1800,  3600};

// The order must match WaveShape: parse_wave_shape casts the matching index to the enum, and
// wave_shape_name indexes by the enum value.
constexpr std::array<std::string_view, 5> kShapeNames = {"sine", "square", "triangle", "sawtooth",
                                                         "dc"};

// Unit shape at phase 0..1, in -1..1.
double unit_shape(WaveShape shape, double phase) {
    switch (shape) {
        case WaveShape::kSine:
            return std::sin(2.0 * std::numbers::pi * phase);
        case WaveShape::kSquare:
            return phase < 0.5 ? 1.0 : -1.0;
        case WaveShape::kTriangle:
            // Rises from -1 at phase 0 to 1 at phase 0.5, then falls back; phase 0.25 and phase
            // 0.75 both give 0.
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        case WaveShape::kSawtooth:
            return 2.0 * phase - 1.0;
        case WaveShape::kDc:
            return 0.0;
    }
    return 0.0;
}

uint8_t to_byte(double counts) {
    // Clamps before rounding, so out-of-range counts land on the rails: -3 gives 0 and 255.4 gives
    // 255. A half rounds away from zero, so 127.5 gives 128.
    return static_cast<uint8_t>(std::lround(std::clamp(counts, 0.0, 255.0)));
}

bool crosses(double before, double after, double level, bool falling) {
    // The strict test on the before side makes a point sitting exactly on the level count once, on
    // the step that reaches it, not again on the next step.
    return falling ? (before > level && after <= level) : (before < level && after >= level);
}

}  // namespace

std::optional<WaveShape> parse_wave_shape(std::string_view name) {
    for (size_t i = 0; i < kShapeNames.size(); ++i)
        if (kShapeNames[i] == name)
            return static_cast<WaveShape>(i);
    return std::nullopt;
}

std::string_view wave_shape_name(WaveShape shape) {
    return kShapeNames[static_cast<size_t>(shape)];
}

std::array<Signal, 2> default_signals() {
    return {Signal{WaveShape::kSine, 2.0, 1.0, 1000.0},
            Signal{WaveShape::kSquare, 1.5, 1.5, 500.0}};
}

double volts_per_div(uint8_t index, bool probe_x10) {
    const double v = kVoltsPerDivX1[std::min<size_t>(index, kVoltsPerDivX1.size() - 1)];
    return probe_x10 ? 10.0 * v : v;
}

double seconds_per_div(uint8_t timebase) {
    return kSecondsPerDiv[std::min<size_t>(timebase, kSecondsPerDiv.size() - 1)];
}

double sample_interval(uint8_t timebase) {
    // Worked: timebase 14 is 1 ms/div, so 10 divisions take 10 ms, and 10 ms / 256 samples =
    // 39.0625 µs.
    return seconds_per_div(timebase) * kDivsPerFrame / static_cast<double>(kSamplesPerChannel);
}

double screen_value(const ChannelSettings &ch, const Signal &signal, double t) {
    if (ch.ground)
        return ch.y_pos;
    const double phase = signal.frequency_hz * t - std::floor(signal.frequency_hz * t);
    double volts = signal.amplitude_v * unit_shape(signal.shape, phase);
    if (ch.dc)
        volts += signal.offset_v;
    // Worked: default channel 1 at 1 V/div, DC coupling, y_pos 128, phase 0.25: 2 V + 1 V = 3 V is
    // 96 counts, giving 224.
    const double counts = volts / volts_per_div(ch.volt_div, ch.probe_x10) * kCountsPerDiv;
    return std::clamp(ch.y_pos + counts, 0.0, 255.0);
}

std::optional<double> find_trigger(const ScopeState &state, const std::array<Signal, 2> &signals,
                                   double from) {
    const size_t index = state.trigger_channel == 2 ? 1 : 0;
    const ChannelSettings &ch = state.channel[index];
    const Signal &signal = signals[index];
    constexpr int kSteps = 2048;
    const double frame_span = sample_interval(state.timebase) * kSamplesPerChannel;
    // Worked: timebase 14 with a 1 kHz trigger signal gives max(10 ms, 2 ms) / 2048, about 4.9 µs
    // per step.
    const double period_span = signal.frequency_hz > 0 ? 2.0 / signal.frequency_hz : 0.0;
    const double step = std::max(frame_span, period_span) / kSteps;
    const double level = state.trigger_level;
    double before = screen_value(ch, signal, from);
    for (int i = 1; i <= kSteps; ++i) {
        // The result is a step point, so it lies up to one step after the exact crossing and is
        // never `from` itself.
        const double t = from + step * i;
        const double after = screen_value(ch, signal, t);
        if (crosses(before, after, level, state.falling_edge))
            return t;
        before = after;
    }
    return std::nullopt;
}

std::vector<uint8_t> sample_frame(const ScopeState &state, const std::array<Signal, 2> &signals,
                                  double t_start, Noise &noise) {
    const bool on[2] = {state.channel[0].on, state.channel[1].on};
    // Bytes 3 and 4 and the trailing bytes keep this zero fill; triplets start at byte 5.
    std::vector<uint8_t> frame(sample_frame_length(on[0], on[1]), 0);
    frame[0] = kFrameStart;
    frame[1] = kSampleBuffer;
    frame[2] = channel_flags(state);
    const double dt = sample_interval(state.timebase);
    size_t pos = 5;
    for (size_t i = 0; i < kSamplesPerChannel; ++i) {
        const double t = t_start + dt * static_cast<double>(i);
        // Channels interleave per sample (channel 1's triplet, then channel 2's), so noise is
        // drawn in that fixed order.
        for (size_t c = 0; c < 2; ++c) {
            if (!on[c])
                continue;
            const ChannelSettings &ch = state.channel[c];
            // Low and high: the extremes within the sample interval (peak
            // detect). Its first point is the sample itself (t + 0 is t).
            const double first = screen_value(ch, signals[c], t);
            double lo = std::min(255.0, first), hi = std::max(0.0, first);
            for (int k = 1; k < 4; ++k) {
                const double v = screen_value(ch, signals[c], t + dt * k / 4.0);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            const int jitter = ch.ground ? 0 : noise.next_count();
            const uint8_t value = to_byte(first + jitter);
            frame[pos++] = value;
            // Low and high are widened by one count unless the channel is grounded, then bounded
            // by the jittered sample so low <= sample <= high. Worked: first 100.4 with jitter +1
            // gives sample 101.
            frame[pos++] = std::min(to_byte(lo + (ch.ground ? 0 : -1)), value);
            frame[pos++] = std::max(to_byte(hi + (ch.ground ? 0 : 1)), value);
        }
    }
    return frame;
}

}  // namespace qdr615sim
