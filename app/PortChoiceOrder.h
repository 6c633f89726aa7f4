// The order of the port box's choices, on every platform: "COM1" to "COM4" first, then the other
// COM ports by number, then any other port in the order found; each port once.
#pragma once

#include <string>
#include <vector>

namespace qdr615app {

struct FoundPort {
    std::string name;
    std::string description;  // may be empty
};

// `found`: what the system tells, in its own order, possibly more than once per port and with
// COM names in any case. The result names COM ports "COMn"; a port found more than once keeps
// the first description given. A description that only repeats the name in brackets at its end
// ("USB Serial Port (COM5)") loses that ending.
std::vector<FoundPort> OrderPortChoices(const std::vector<FoundPort> &found);

}  // namespace qdr615app
