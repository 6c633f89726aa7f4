// Texts of the timebase and volts-per-division steps, indexed as the scope numbers them.
// The tables are the control's (one source for the window and the saved samples).
#pragma once

#include "vcl/text.h"
#include <cstdint>
#include <optional>

#include "qdr615control/scope_labels.h"

namespace qdr615app {

using qdr615labels::TimebaseLabels;
using qdr615labels::VDivLabelsX1;
using qdr615labels::VDivLabelsX10;

// The label of step `index`; a step the table does not know shows as "#<index>".
vcl::String TimebaseLabel(std::uint32_t index);
// Probe factor 1 takes the x1 table, any other value the x10 table.
vcl::String VDivLabel(std::uint32_t probeMode, std::uint32_t index);
// Seconds per division of timebase step `index`, read from its label; none for a step the
// table does not know.
std::optional<double> TimebaseSeconds(std::uint32_t index);

}  // namespace qdr615app
