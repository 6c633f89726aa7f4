/*
 * Converts between UTF-8, UTF-16 and the ANSI code page. Each direction calls the system twice:
 * once to learn the length needed, then again to fill a buffer of that length. to_ansi goes from
 * UTF-8 to UTF-16 and then to ANSI.
 */
#include "win32/text.h"

#include <windows.h>

#include <climits>

namespace win32 {

namespace {

// Longer texts than an int can count are cut there; no text of ours comes near it.
int Length(std::size_t size) {
    // Clamping means a text longer than INT_MAX is converted only up to INT_MAX units, not
    // rejected.
    return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

std::wstring Wide(std::string_view text, UINT codePage) {
    // A length of zero makes the system call fail, so empty input returns early instead.
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), Length(text.size()), nullptr, 0);
    // A failed sizing call returns 0, which gives an empty string. Lengths are passed explicitly,
    // so no terminating NUL is counted or written.
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, text.data(), Length(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(codePage, 0, text.data(), Length(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), Length(text.size()), narrow.data(), n,
                            nullptr, nullptr);
    return narrow;
}

}  // namespace

std::wstring to_utf16(std::string_view utf8) {
    return Wide(utf8, CP_UTF8);
}

std::string to_utf8(std::wstring_view utf16) {
    return Narrow(utf16, CP_UTF8);
}

std::string to_ansi(std::string_view utf8) {
    return Narrow(to_utf16(utf8), CP_ACP);
}

}  // namespace win32
