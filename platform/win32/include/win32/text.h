// Our texts are UTF-8; the system's calls take UTF-16. The one conversion both ways, for every
// layer of the Windows build. Ill-formed input becomes U+FFFD, as the system does it.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

// For the system's "A" calls: the text in the system's ANSI code page (characters it cannot
// hold become its default character).
std::string to_ansi(std::string_view utf8);

}  // namespace win32
