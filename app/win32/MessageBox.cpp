// The program's message box on Windows: MessageBoxA with a single OK button and no owner, the
// system's error icon for a failure.
#include <windows.h>

#include <string>

#include "MessageBox.h"

namespace qdr615app {

namespace {

// The system's ANSI code page for the "A" call; the texts are UTF-8 here.
std::string Ansi(const std::string &utf8) {
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), wideLength);
    const int length =
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(), length, nullptr, nullptr);
    if (!ansi.empty())
        ansi.pop_back();
    return ansi;
}

}  // namespace

void ShowSystemMessageBox(const vcl::String &text, const vcl::String &caption,
                          const vcl::String &details, BoxIcon icon) {
    const std::string shown = details.empty() ? text : text + "\n\n" + details;
    MessageBoxA(nullptr, Ansi(shown).c_str(), Ansi(caption).c_str(),
                MB_OK | (icon == BoxIcon::Error ? MB_ICONERROR : 0));
}

}  // namespace qdr615app
