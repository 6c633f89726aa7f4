#include "ScopeLabels.h"

#include <cstdlib>
#include <span>
#include <string_view>

namespace qdr615app {

// UTF-8; \u00B5 is the micro sign.
const std::array<const char *, 35> TimebaseLabels = {
    "25ns/div",      "50ns/div",     "0.1\u00B5s/div", "0.2\u00B5s/div", "0.4\u00B5s/div",
    "1\u00B5s/div",  "2\u00B5s/div", "5\u00B5s/div",   "10\u00B5s/div",  "20\u00B5s/div",
    "50\u00B5s/div", "0.1ms/div",    "0.2ms/div",      "0.5ms/div",      "1ms/div",
    "2ms/div",       "5ms/div",      "10ms/div",       "20ms/div",       "50ms/div",
    "0.1s/div",      "0.2s/div",     "0.5s/div",       "1s/div",         "2s/div",
    "5s/div",        "10s/div",      "20s/div",        "30s/div",        "1min/div",
    "2min/div",      "5min/div",     "0.25h/div",      "0.5h/div",       "1h/div",
};

const std::array<const char *, 14> VDivLabelsX1 = {
    "20V/div",  "10V/div",  "4V/div",   "2V/div",   "1V/div",  "0.5V/div", "0.2V/div",
    "0.1V/div", "50mV/div", "25mV/div", "10mV/div", "5mV/div", "2mV/div",  "1mV/div",
};

const std::array<const char *, 14> VDivLabelsX10 = {
    "200V/div", "100V/div", "40V/div",   "20V/div",  "10V/div",  "5V/div",   "2V/div",
    "1V/div",   "0.5V/div", "0.25V/div", "0.1V/div", "50mV/div", "20mV/div", "10mV/div",
};

namespace {

QString LabelOrIndex(std::span<const char *const> table, std::uint32_t index) {
    if (index < table.size())
        return QString::fromUtf8(table[index]);
    return QStringLiteral("#%1").arg(index);
}

}  // namespace

std::optional<double> TimebaseSeconds(std::uint32_t index) {
    if (index >= TimebaseLabels.size())
        return std::nullopt;
    // "<number><unit>/div", the unit one of ns, \u00B5s, ms, s, min, h.
    const std::string_view label = TimebaseLabels[index];
    char *end = nullptr;
    const double number = std::strtod(label.data(), &end);
    const std::string_view unit = label.substr(static_cast<std::size_t>(end - label.data()));
    const struct {
        std::string_view unit;
        double seconds;
    } units[] = {{"ns/div", 1e-9}, {"\u00B5s/div", 1e-6}, {"ms/div", 1e-3},
                 {"s/div", 1.0},   {"min/div", 60.0},     {"h/div", 3600.0}};
    for (const auto &u : units)
        if (unit == u.unit)
            return number * u.seconds;
    return std::nullopt;
}

QString TimebaseLabel(std::uint32_t index) {
    return LabelOrIndex(TimebaseLabels, index);
}

QString VDivLabel(std::uint32_t probeMode, std::uint32_t index) {
    return LabelOrIndex(probeMode == 1 ? VDivLabelsX1 : VDivLabelsX10, index);
}

}  // namespace qdr615app
