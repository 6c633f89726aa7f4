// The names the port box offers: "COM1" to "COM4", then the ports present, each with what the
// system tells about it.
#pragma once

#include <QString>
#include <vector>

#include "port_list.h"

namespace qdr615app {

struct PortChoice {
    QString name;
    QString description;  // may be empty
};

// "COM1" to "COM4" first (with a description when a link of that name exists), then the other
// ports the port list finds under `roots`, in its order.
std::vector<PortChoice> SerialPortChoices(const qdr615cli::PortRoots &roots);
// Those of this machine and user.
std::vector<PortChoice> SerialPortChoices();

}  // namespace qdr615app
