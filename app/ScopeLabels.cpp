/*
 * Converts the control library's step labels to the window's text type, and reads seconds per
 * division from a timebase label: strtod takes the leading number, and the rest of the label must
 * equal one unit of a fixed table.
 */
#include "ScopeLabels.h"

#include <cstdlib>
#include <string_view>

namespace qdr615app {

vcl::String TimebaseLabel(std::uint32_t index) {
    return vcl::FromUtf8(qdr615labels::TimebaseLabel(index));
}

vcl::String VDivLabel(std::uint32_t probeMode, std::uint32_t index) {
    return vcl::FromUtf8(qdr615labels::VDivLabel(probeMode, index));
}

std::optional<double> TimebaseSeconds(std::uint32_t index) {
    if (index >= TimebaseLabels.size())
        return std::nullopt;
    // "<number><unit>/div", the unit one of ns, \u00B5s, ms, s, min, h.
    const std::string_view label = TimebaseLabels[index];
    char *end = nullptr;
    const double number = std::strtod(label.data(), &end);
    // The unit is whatever strtod left unread; for example "200ms/div" gives 200 and "ms/div", so
    // 200 × 1e-3 = 0.2 s.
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

}  // namespace qdr615app
