/*
 * Turns a bare port name into its Windows device-namespace path, so "COM12" becomes "\\.\COM12",
 * and returns an empty name or a path unchanged.
 */
#include "serialport/device_namespace.h"

namespace serialport {

std::string device_namespace_path(std::string_view name) {
    // Any backslash, slash or colon marks a path already, so "\\.\COM3" and "C:/x" come back as
    // they are, and an empty name stays empty.
    if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos)
        return std::string(name);
    std::string path = "\\\\.\\";
    path += name;
    return path;
}

}  // namespace serialport
