// The name a serial port is opened by on Windows. A bare device name ("COM1", "com12",
// "CNCA0") is looked up in the device namespace "\\.\NAME": the only form in which COM10 and up
// are found, and the same device as the bare name for COM1 to COM9. A name that already has a
// folder or drive part (a "\", "/" or ":", so also "\\.\COM3") is a path and stays as given.
#pragma once

#include <string>
#include <string_view>

namespace serialport {

std::string device_namespace_path(std::string_view name);

}  // namespace serialport
