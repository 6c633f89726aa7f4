// The names the port box offers on Windows: "COM1" to "COM4", then the other COM ports present.
#pragma once

#include <vector>

#include "vcl/text.h"

namespace qdr615app {

struct PortChoice {
    vcl::String name;
    vcl::String description;  // the system's device names carry none: empty
};

std::vector<PortChoice> SerialPortChoices();

}  // namespace qdr615app
