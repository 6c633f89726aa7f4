// Looks at Qdr615Control.ocx from outside, for the Wine tests' scripts:
//   keys machine|user     every key and value the module's registration owns,
//                         below the machine's or the user's classes, one
//                         "key|name|value" line each, sorted ("@" is the
//                         default value); nothing for keys that are not there
//   call MODULE EXPORT    loads the module, calls one of its parameterless
//                         exports, prints the HRESULT as 0xXXXXXXXX
//   version MODULE        the version resource's fields, "Name: value" lines
#include "win32/text.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

namespace {

// The keys the registration writes, by their identifiers.
const wchar_t *const kOwnedKeys[] = {
    L"CLSID\\{C1B12D20-57D1-4D94-B103-0E7AD82C7EC8}",
    L"CLSID\\{52690DEE-85B0-4464-993B-157A6BB17527}",
    L"QDR615CONTROL.Qdr615Ctrl.1",
    L"QDR615CONTROL.Qdr615PropPage.1",
    L"TypeLib\\{443AE58A-8660-4706-A402-B48F27C19959}",
    L"Interface\\{C28D3A84-3588-4675-AD18-79CF4245A650}",
    L"Interface\\{48ECC561-DF3D-4F76-959F-7ADF5F086784}",
};

// Lists the key itself, then each value: REG_SZ as text and any other type as "<type N>". It then
// recurses into subkeys by full path from root. A key that cannot be opened adds nothing. A name
// over 255 characters or data over 2048 bytes makes RegEnumValueW fail, which ends that key's
// value listing.
void DumpKey(HKEY root, const std::wstring &path, std::vector<std::string> &lines) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    // An empty name and value mark the line for the key itself.
    lines.push_back(win32::to_utf8(path) + "||");  // the key itself
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD name_size = 256;
        BYTE data[2048];
        DWORD data_size = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &name_size, nullptr, &type, data, &data_size) !=
            ERROR_SUCCESS) {
            break;
        }
        std::string value;
        if (type == REG_SZ) {
            value = win32::to_utf8(std::wstring(
                reinterpret_cast<const wchar_t *>(data),
                wcsnlen(reinterpret_cast<const wchar_t *>(data), data_size / sizeof(wchar_t))));
        } else {
            value = "<type " + std::to_string(type) + ">";
        }
        // A name of length 0 is the key's default value, printed as "@".
        lines.push_back(win32::to_utf8(path) + "|" + (name_size == 0 ? "@" : win32::to_utf8(name)) +
                        "|" + value);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD name_size = 256;
        if (RegEnumKeyExW(key, i, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        DumpKey(root, path + L"\\" + name, lines);
    }
    RegCloseKey(key);
}

// Any scope other than "user" means the machine. If Software\Classes cannot be opened, nothing is
// printed and the result is still 0.
int Keys(const char *scope) {
    const bool user = std::strcmp(scope, "user") == 0;
    HKEY root = nullptr;
    if (RegOpenKeyExW(user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, L"Software\\Classes", 0,
                      KEY_READ, &root) != ERROR_SUCCESS) {
        return 0;
    }
    std::vector<std::string> lines;
    for (const wchar_t *key : kOwnedKeys) {
        DumpKey(root, key, lines);
    }
    RegCloseKey(root);
    // Sorting makes the output independent of enumeration order.
    std::sort(lines.begin(), lines.end());
    for (const std::string &line : lines) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

// Loading the module runs its DllMain before the export is called. The module is never freed; the
// process exits right after. A failed load or lookup prints its reason and returns 1.
int Call(const char *module_path, const char *name) {
    HMODULE module = LoadLibraryA(module_path);
    if (!module) {
        std::printf("load failed %lu\n", GetLastError());
        return 1;
    }
    using Export = HRESULT(__stdcall *)();
    auto entry = reinterpret_cast<Export>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (!entry) {
        std::printf("no export %s\n", name);
        return 1;
    }
    std::printf("0x%08lX\n", static_cast<unsigned long>(entry()));
    return 0;
}

int Version(const char *module_path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(module_path, &handle);
    if (size == 0) {
        std::printf("no version resource\n");
        return 1;
    }
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(module_path, 0, size, block.data())) {
        return 1;
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // Each version is two DWORDs split into four 16-bit parts, high word first. For example, MS
    // 0x00010002 with LS 0x00030004 prints as 1.2.3.4.
    if (VerQueryValueA(block.data(), "\\", reinterpret_cast<void **>(&fixed), &length)) {
        std::printf("FileVersion: %u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
                    LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                    LOWORD(fixed->dwFileVersionLS));
        std::printf("ProductVersion: %u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS),
                    LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                    LOWORD(fixed->dwProductVersionLS));
        std::printf("FileType: %lu\n", fixed->dwFileType);
    }
    struct Translation {
        WORD language;
        WORD code_page;
    } *translation = nullptr;
    // Only the first translation entry is used. Its language and code page, as four hex digits
    // each, name the string block: language 0x0409 with code page 0x04b0 gives
    // \StringFileInfo\040904b0.
    if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                       reinterpret_cast<void **>(&translation), &length) &&
        length >= sizeof(Translation)) {
        std::printf("Translation: %04x %u\n", translation->language, translation->code_page);
        for (const char *field :
             {"FileVersion", "ProductVersion", "InternalName", "OriginalFilename", "ProductName"}) {
            char query[128];
            std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s",
                          translation->language, translation->code_page, field);
            char *text = nullptr;
            // A field missing from the string block is skipped without a line.
            if (VerQueryValueA(block.data(), query, reinterpret_cast<void **>(&text), &length)) {
                std::printf("String %s: %s\n", field, text);
            }
        }
    }
    return 0;
}

}  // namespace

// Exit codes: 2 for usage, 1 for a module that fails to load, an export that is missing or version
// data that cannot be read, otherwise the command's own result.
int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "keys") == 0) {
        return Keys(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "call") == 0) {
        return Call(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "version") == 0) {
        return Version(argv[2]);
    }
    std::fprintf(stderr,
                 "usage: ocx_probe keys machine|user | call MODULE EXPORT | version MODULE\n");
    return 2;
}
