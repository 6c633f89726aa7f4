// The signals at the scope's inputs and how the scope's settings turn them
// into screen counts and sample frames.
//
// Scaling: 32 screen counts per division, the vertical position is the zero
// line. Volts/div index 0..13 is 20 V .. 1 mV per division with a x1 probe
// (ten times that with x10); index 14 and above read as index 13. Timebase
// index 0..34 is 25 ns .. 1 h per division; above 34 reads as 34. The 256
// samples of a frame span 10 divisions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "noise.h"
#include "scope_state.h"

namespace qdr615sim {

enum class WaveShape : uint8_t { kSine, kSquare, kTriangle, kSawtooth, kDc };

std::optional<WaveShape> parse_wave_shape(std::string_view name);
std::string_view wave_shape_name(WaveShape shape);

// One input signal: offset + amplitude * shape(frequency * t), in volts at
// the probe tip.
struct Signal {
    WaveShape shape;
    double amplitude_v;
    double offset_v;
    double frequency_hz;
};

// Channel 1: 1 kHz sine, 2 V amplitude on a 1 V offset.
// Channel 2: 500 Hz square between 0 V and 3 V.
std::array<Signal, 2> default_signals();

inline constexpr double kCountsPerDiv = 32.0;
inline constexpr double kDivsPerFrame = 10.0;

double volts_per_div(uint8_t index, bool probe_x10);
double seconds_per_div(uint8_t timebase);
double sample_interval(uint8_t timebase);

// Noise-free screen value (clamped to 0..255) of a channel at time t:
// ground gives the vertical position exactly; AC coupling drops the offset.
double screen_value(const ChannelSettings &ch, const Signal &signal, double t);

// First time at or after `from` where the trigger channel crosses the trigger
// level on the chosen edge, searched over a frame's span or two periods,
// whichever is longer; nothing when it never crosses there.
std::optional<double> find_trigger(const ScopeState &state, const std::array<Signal, 2> &signals,
                                   double from);

// A whole sample frame whose first sample is taken at t_start: header with
// the channel flags, 256 triplets (sample, low, high) of the channels that
// are on, bytes 3, 4 and the last two 0. A grounded channel is flat and
// noise-free; any other gets +-1 count of noise.
std::vector<uint8_t> sample_frame(const ScopeState &state, const std::array<Signal, 2> &signals,
                                  double t_start, Noise &noise);

}  // namespace qdr615sim
