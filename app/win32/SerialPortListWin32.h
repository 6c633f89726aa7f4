// The names the port box offers on Windows: "COM1" to "COM4", then the other ports present, each
// with the system's friendly name of its device when it has one.
#pragma once

#include <vector>

#include "PortChoiceOrder.h"
#include "vcl/text.h"

namespace qdr615app {

struct PortChoice {
    vcl::String name;
    vcl::String description;  // may be empty
};

// The ports this machine has, as the system tells: devices of the ports class with their friendly
// names, the serial ports of the device map and the COM names among the DOS devices.
std::vector<FoundPort> FoundSystemPorts();

std::vector<PortChoice> SerialPortChoices();

}  // namespace qdr615app
