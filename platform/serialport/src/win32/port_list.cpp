/*
 * Lists Windows serial ports from three sources in turn: the Ports device class through SetupAPI,
 * the registry's SERIALCOMM device map, and the DOS device names that read COM followed by digits.
 * Each source appends to the same vector and nothing is merged, so a port may appear once per
 * source. Only the SetupAPI entries carry a description, the device's friendly name.
 */
#include "serialport/port_list.h"

#include <windows.h>
#include <setupapi.h>
// The ports class's identifier is defined here, not taken from a library.
#include <initguid.h>
#include <devguid.h>

#include <cwchar>
#include <string>
#include <vector>

#include "win32/text.h"

namespace serialport {
namespace {

// A string value of an open key; empty when it has none.
std::wstring string_value(HKEY key, const wchar_t *name) {
    DWORD type = 0;
    DWORD bytes = 0;
    // This first call only asks for the type and size. Only REG_SZ values with a nonzero size are
    // read.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ || bytes == 0)
        return {};
    // One wchar_t more than the reported bytes leaves room for a terminator the stored string may
    // lack. After the read, the value is cut at its first NUL: a 10-byte "COM3\0" gets a
    // 6-character buffer, trimmed to 4.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value.data()),
                         &bytes) != ERROR_SUCCESS)
        return {};
    value.resize(std::wcslen(value.c_str()));
    return value;
}

void add_ports_class_devices(std::vector<port_entry> &found) {
    // DIGCF_PRESENT keeps only devices attached now.
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    // cbSize must be set before the enumeration. The loop ends at the first index
    // SetupDiEnumDeviceInfo refuses.
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        std::wstring port;
        if (HKEY key =
                SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
            key != INVALID_HANDLE_VALUE) {
            port = string_value(key, L"PortName");
            RegCloseKey(key);
        }
        // Devices whose registry key cannot be opened, or that have no PortName, are skipped.
        if (port.empty())
            continue;
        wchar_t friendly[256] = {};
        DWORD type = 0;
        // The size passed keeps the last wchar_t of the zeroed array, so the name stays terminated
        // even when it fills the buffer. On failure or a non-string type the description is empty.
        if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, &type,
                                               reinterpret_cast<BYTE *>(friendly),
                                               sizeof friendly - sizeof(wchar_t), nullptr) ||
            type != REG_SZ)
            friendly[0] = L'\0';
        found.push_back({win32::to_utf8(port), win32::to_utf8(friendly)});
    }
    SetupDiDestroyDeviceInfoList(devices);
}

void add_device_map_ports(std::vector<port_entry> &found) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        wchar_t port[256] = {};
        // name_length counts characters and port_bytes counts bytes, again with one character held
        // back. Both are reset on each pass because RegEnumValueW overwrites them.
        DWORD name_length = 256;
        DWORD port_bytes = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, i, name, &name_length, nullptr, &type,
                                          reinterpret_cast<BYTE *>(port), &port_bytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // A value that fails, for instance one too long for the buffers, is skipped and the next
        // index is tried.
        if (status == ERROR_SUCCESS && type == REG_SZ && port[0])
            found.push_back({win32::to_utf8(port), {}});
    }
    RegCloseKey(key);
}

void add_dos_device_ports(std::vector<port_entry> &found) {
    std::vector<wchar_t> names(65536);
    // With no device name, QueryDosDeviceW fills the buffer with NUL-terminated names closed by an
    // extra NUL. It returns 0 on failure, and then the loop does not run.
    const DWORD length = QueryDosDeviceW(nullptr, names.data(), static_cast<DWORD>(names.size()));
    for (DWORD i = 0; i < length && names[i];) {
        const std::wstring name(&names[i]);
        // i steps past each name and its NUL, stopping at the closing NUL or at length.
        i += static_cast<DWORD>(name.size()) + 1;
        // Only COM names: the other DOS devices are drives, pipes and the like.
        if (name.size() > 3 && _wcsnicmp(name.c_str(), L"COM", 3) == 0 &&
            name.find_first_not_of(L"0123456789", 3) == std::wstring::npos)
            found.push_back({win32::to_utf8(name), {}});
    }
}

}  // namespace

port_roots system_port_roots() {
    return {};
}

std::vector<port_entry> list_ports(const port_roots &) {
    std::vector<port_entry> found;
    // Devices first: their friendly names are the descriptions the others lack.
    add_ports_class_devices(found);
    add_device_map_ports(found);
    add_dos_device_ports(found);
    return found;
}

}  // namespace serialport
