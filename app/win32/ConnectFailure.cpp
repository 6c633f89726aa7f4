// Why a port does not open, on Windows: the port is opened as the device library opens it and
// the system's words for the failure are returned.
#include <windows.h>

#include <cctype>

#include "ConnectFailure.h"

namespace qdr615app {

vcl::String ConnectFailureReason(const vcl::String &port) {
    // COM10 and above open only through the device namespace.
    const std::string path = port.rfind("\\\\.\\", 0) == 0 ? port : "\\\\.\\" + port;
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return {};
    }
    const DWORD error = GetLastError();
    char *buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char *>(&buffer), 0, nullptr);
    std::string text = length ? std::string(buffer, length) : "error " + std::to_string(error);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return port + ": " + text;
}

serialport::port_identity PortIdentity(const std::string &port) {
    // The system resolves COM names itself: the name, in any case, is the device.
    std::string name = port;
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {serialport::port_identity::kind::device, name};
}

}  // namespace qdr615app
