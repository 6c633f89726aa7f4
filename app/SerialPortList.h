// The names the port box offers: "COM1" to "COM4", then the ports present, each with what the
// system tells about it (serialport's port list, on both systems).
#pragma once

#include <vector>

#include "PortChoiceOrder.h"
#include "serialport/port_list.h"
#include "vcl/text.h"

namespace qdr615app {

struct PortChoice {
    vcl::String name;
    vcl::String description;  // may be empty
};

// The ports found, in the port box's order (OrderPortChoices), as its choices.
std::vector<PortChoice> PortChoices(const std::vector<FoundPort> &found);

// The choices of the ports the port list finds under `roots` (a test's own folders on Linux;
// the system keeps Windows' ports, where the roots play no part).
std::vector<PortChoice> SerialPortChoices(const serialport::port_roots &roots);
// Those of this machine and user.
std::vector<PortChoice> SerialPortChoices();

}  // namespace qdr615app
