#include "SerialPortList.h"

#include <windows.h>
#include <setupapi.h>
// The ports class's identifier is defined here, not taken from a library.
#include <initguid.h>
#include <devguid.h>

#include <cwchar>
#include <string>
#include <vector>

#include "vcl/win32/controls.h"

namespace qdr615app {
namespace {

std::string Utf8(const wchar_t *text) {
    return win32::to_utf8(std::wstring(text));
}

// A string value of an open key; empty when it has none.
std::wstring StringValue(HKEY key, const wchar_t *name) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ || bytes == 0)
        return {};
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value.data()),
                         &bytes) != ERROR_SUCCESS)
        return {};
    value.resize(std::wcslen(value.c_str()));
    return value;
}

void AddPortsClassDevices(std::vector<FoundPort> &found) {
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        std::wstring port;
        if (HKEY key =
                SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
            key != INVALID_HANDLE_VALUE) {
            port = StringValue(key, L"PortName");
            RegCloseKey(key);
        }
        if (port.empty())
            continue;
        wchar_t friendly[256] = {};
        DWORD type = 0;
        if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, &type,
                                               reinterpret_cast<BYTE *>(friendly),
                                               sizeof friendly - sizeof(wchar_t), nullptr) ||
            type != REG_SZ)
            friendly[0] = L'\0';
        found.push_back({Utf8(port.c_str()), Utf8(friendly)});
    }
    SetupDiDestroyDeviceInfoList(devices);
}

void AddDeviceMapPorts(std::vector<FoundPort> &found) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        wchar_t port[256] = {};
        DWORD nameLength = 256;
        DWORD portBytes = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, i, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE *>(port), &portBytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS && type == REG_SZ && port[0])
            found.push_back({Utf8(port), {}});
    }
    RegCloseKey(key);
}

void AddDosDevicePorts(std::vector<FoundPort> &found) {
    std::vector<wchar_t> names(65536);
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
    for (DWORD i = 0; i < length && names[i];) {
        const std::wstring name(&names[i]);
        i += static_cast<DWORD>(name.size()) + 1;
        // Only COM names: the other DOS devices are drives, pipes and the like.
        if (name.size() > 3 && _wcsnicmp(name.c_str(), L"COM", 3) == 0 &&
            name.find_first_not_of(L"0123456789", 3) == std::wstring::npos)
            found.push_back({Utf8(name.c_str()), {}});
    }
}

// The ports this machine has, as the system tells: devices of the ports class with their friendly
// names, the serial ports of the device map and the COM names among the DOS devices.
std::vector<FoundPort> FoundSystemPorts() {
    std::vector<FoundPort> found;
    // Devices first: their friendly names are the descriptions the others lack.
    AddPortsClassDevices(found);
    AddDeviceMapPorts(found);
    AddDosDevicePorts(found);
    return found;
}

}  // namespace

std::vector<PortChoice> SerialPortChoices() {
    return PortChoices(FoundSystemPorts());
}

}  // namespace qdr615app
