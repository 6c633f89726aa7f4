// Why a port cannot be connected, in words for the user: the same resolution
// and the same opening steps as the device library, without linking it.
#pragma once

#include <string>

namespace serialport {

// The words for an errno met while opening a port: "Permission denied", "No
// such device", "The port is in use by another program", "Not a serial port",
// ...; never empty.
std::string open_failure_words(int error);

// Opens the device that `name` resolves to as the library does (read/write,
// no controlling terminal, must be a terminal, exclusive lock, terminal
// settings readable), closes it again and returns the words for the first step
// that failed followed by " (<device path>)" (or why the name names nothing);
// empty when every step works. A permission-denied says who may open the
// device: the group to join (named from the device, then "log out and in
// again") when its group may use it, or its owner when no one else may. A COMn
// name that finds neither its link nor its serial device names both.
std::string describe_open_failure(const std::string &name);

}  // namespace serialport
