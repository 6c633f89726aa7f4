// Texts of the timebase and volts-per-division steps, indexed as the scope numbers them.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace qdr615app {

extern const std::array<const char *, 35> TimebaseLabels;
extern const std::array<const char *, 14> VDivLabelsX1;
extern const std::array<const char *, 14> VDivLabelsX10;

// The label of step `index`; a step the table does not know shows as "#<index>".
QString TimebaseLabel(std::uint32_t index);
// Probe factor 1 takes the x1 table, any other value the x10 table.
QString VDivLabel(std::uint32_t probeMode, std::uint32_t index);
// Seconds per division of timebase step `index`, read from its label; none for a step the
// table does not know.
std::optional<double> TimebaseSeconds(std::uint32_t index);

}  // namespace qdr615app
