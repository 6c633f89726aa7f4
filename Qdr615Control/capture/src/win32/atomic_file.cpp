// The whole-file writer on the system's own files: a temporary file of a name
// the system makes unique in the target's folder, so that no file of the
// user's is ever taken for it, moved over the target once written and flushed.
#include "qdr615control/atomic_file.h"

#include <windows.h>

#include <string>

#include "win32/error_text.h"
#include "win32/text.h"

namespace qdr615control {
namespace {

// Every byte, in pieces the system's call takes, or the reason why not.
std::string WriteAll(HANDLE file, const std::string &bytes) {
    const char *data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const DWORD piece = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, data, piece, &written, nullptr)) {
            return win32::error_text(GetLastError());
        }
        if (written == 0) {
            return win32::error_text(ERROR_DISK_FULL);
        }
        data += written;
        left -= written;
    }
    return {};
}

std::wstring Folder(const std::wstring &path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return L".";
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

std::string WriteWholeFile(const std::string &path, const std::string &bytes) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        return "no valid file name";
    }
    const std::wstring target = win32::to_utf16(path);
    // The system creates the file under a name nobody else has, so it is ours.
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempFileNameW(Folder(target).c_str(), L"sav", 0, temp) == 0) {
        return win32::error_text(GetLastError());
    }
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(temp);
        return win32::error_text(error);
    }
    std::string error = WriteAll(file, bytes);
    if (error.empty() && !FlushFileBuffers(file)) {
        error = win32::error_text(GetLastError());
    }
    if (!CloseHandle(file) && error.empty()) {
        error = win32::error_text(GetLastError());
    }
    if (error.empty() &&
        !MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = win32::error_text(GetLastError());
    }
    if (!error.empty()) {
        DeleteFileW(temp);
    }
    return error;
}

}  // namespace qdr615control
