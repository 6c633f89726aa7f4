// Measurements of one trace that need no scale: counts and samples only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qdr615control {

struct TraceMeasures {
    uint8_t minimum = 0;
    uint8_t maximum = 0;
    uint8_t peak_to_peak = 0;
    double mean = 0;
    // Samples per period, when at least two whole periods are in the trace.
    std::optional<double> period;
};

// Period: the mean distance between rising crossings of the middle level,
// with a hysteresis of a tenth of the swing so noise makes no extra edges; a
// swing below 8 counts is taken as flat (no period). Empty input gives zeros.
TraceMeasures MeasureTrace(std::span<const uint8_t> samples);

// "min 12 max 200 pp 188 mean 101.3 period 25.6" ("period -" when none).
std::string MeasuresText(const TraceMeasures &measures);

}  // namespace qdr615control
