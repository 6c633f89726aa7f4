/*
 * Asks FormatMessageW for the system's text for the code, letting the system allocate the buffer,
 * strips the trailing line breaks and spaces, and converts the rest to UTF-8. When nothing is
 * left, the result is "error N".
 */
#include "win32/error_text.h"

#include <windows.h>

#include "win32/text.h"

namespace win32 {

std::string error_text(std::uint32_t code) {
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = length != 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
    LocalFree(buffer);
    // The system's messages end in "\r\n", and sometimes a space comes before it. Trimming from
    // the back removes all of these, so "Access is denied.\r\n" becomes "Access is denied.".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        return "error " + std::to_string(code);
    return to_utf8(text);
}

}  // namespace win32
