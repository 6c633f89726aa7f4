// The port box's choices from the port list under given roots: the system's on the machine, a
// test's own elsewhere.
#pragma once

#include <vector>

#include "SerialPortList.h"
#include "port_list.h"

namespace qdr615app {

// "COM1" to "COM4" first (with a description when a link of that name exists), then the other
// ports the port list finds under `roots`, in its order.
std::vector<PortChoice> SerialPortChoices(const qdr615cli::PortRoots &roots);

}  // namespace qdr615app
