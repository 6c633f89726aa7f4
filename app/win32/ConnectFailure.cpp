// Why a port does not open, on Windows: the port is opened as the device library opens it and
// the system's words for the failure are returned.
#include <windows.h>

#include <cctype>

#include "ConnectFailure.h"
#include "serialport/device_namespace.h"
#include "win32/error_text.h"

namespace qdr615app {

vcl::String ConnectFailureReason(const vcl::String &port) {
    const std::string path = serialport::device_namespace_path(port);
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return {};
    }
    return port + ": " + win32::error_text(GetLastError());
}

serialport::port_identity PortIdentity(const std::string &port) {
    // The system resolves COM names itself: the name, in any case, is the device.
    std::string name = port;
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {serialport::port_identity::kind::device, name};
}

}  // namespace qdr615app
