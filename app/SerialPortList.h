// The names the port box offers: "COM1" to "COM4", then the ports present, each with what the
// system tells about it.
#pragma once

#include <vector>

#include "PortChoiceOrder.h"
#include "vcl/text.h"

namespace qdr615app {

struct PortChoice {
    vcl::String name;
    vcl::String description;  // may be empty
};

// The ports found, in the port box's order (OrderPortChoices), as its choices.
std::vector<PortChoice> PortChoices(const std::vector<FoundPort> &found);

// The choices of this machine and user, from what its system tells (qt/SerialPortList.cpp,
// win32/SerialPortList.cpp).
std::vector<PortChoice> SerialPortChoices();

}  // namespace qdr615app
