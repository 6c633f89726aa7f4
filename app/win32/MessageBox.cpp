// The program's message box on Windows: MessageBoxA with a single OK button and no owner, the
// system's error icon for a failure.
#include <windows.h>

#include <string>

#include "MessageBox.h"
#include "win32/text.h"

namespace qdr615app {

void ShowSystemMessageBox(const vcl::String &text, const vcl::String &caption,
                          const vcl::String &details, BoxIcon icon) {
    const std::string shown = details.empty() ? text : text + "\n\n" + details;
    MessageBoxA(nullptr, win32::to_ansi(shown).c_str(), win32::to_ansi(caption).c_str(),
                MB_OK | (icon == BoxIcon::Error ? MB_ICONERROR : 0));
}

}  // namespace qdr615app
