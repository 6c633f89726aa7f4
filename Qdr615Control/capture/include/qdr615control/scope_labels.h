// Texts of the timebase and volts-per-division steps, indexed as the scope
// numbers them: the one table the program's labels and the control's saved
// samples both show. UTF-8; \u00B5 is the micro sign.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace qdr615labels {

inline constexpr std::array<const char *, 35> TimebaseLabels = {
    "25ns/div",      "50ns/div",     "0.1\u00B5s/div", "0.2\u00B5s/div", "0.4\u00B5s/div",
    "1\u00B5s/div",  "2\u00B5s/div", "5\u00B5s/div",   "10\u00B5s/div",  "20\u00B5s/div",
    "50\u00B5s/div", "0.1ms/div",    "0.2ms/div",      "0.5ms/div",      "1ms/div",
    "2ms/div",       "5ms/div",      "10ms/div",       "20ms/div",       "50ms/div",
    "0.1s/div",      "0.2s/div",     "0.5s/div",       "1s/div",         "2s/div",
    "5s/div",        "10s/div",      "20s/div",        "30s/div",        "1min/div",
    "2min/div",      "5min/div",     "0.25h/div",      "0.5h/div",       "1h/div",
};

inline constexpr std::array<const char *, 14> VDivLabelsX1 = {
    "20V/div",  "10V/div",  "4V/div",   "2V/div",   "1V/div",  "0.5V/div", "0.2V/div",
    "0.1V/div", "50mV/div", "25mV/div", "10mV/div", "5mV/div", "2mV/div",  "1mV/div",
};

inline constexpr std::array<const char *, 14> VDivLabelsX10 = {
    "200V/div", "100V/div", "40V/div",   "20V/div",  "10V/div",  "5V/div",   "2V/div",
    "1V/div",   "0.5V/div", "0.25V/div", "0.1V/div", "50mV/div", "20mV/div", "10mV/div",
};

// The label of step `index`; a step the table does not know shows as "#<index>".
inline std::string LabelOrIndex(std::span<const char *const> table, std::uint32_t index) {
    if (index < table.size()) {
        return table[index];
    }
    return "#" + std::to_string(index);
}

inline std::string TimebaseLabel(std::uint32_t index) {
    return LabelOrIndex(TimebaseLabels, index);
}

// Probe factor 1 takes the x1 table, any other value the x10 table.
inline std::string VDivLabel(std::uint32_t probe, std::uint32_t index) {
    return LabelOrIndex(probe == 1 ? VDivLabelsX1 : VDivLabelsX10, index);
}

}  // namespace qdr615labels
