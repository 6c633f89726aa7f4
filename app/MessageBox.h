// The program's message box, behind a replaceable hook so tests can see it without blocking.
#pragma once

#include "vcl/text.h"
#include <functional>
#include <memory>

#ifndef _WIN32
class QMessageBox;
#endif

namespace qdr615app {

// Shows `text` with `caption`, a single OK button and no owner window; returns when closed.
using MessageBoxHook = std::function<void(const vcl::String &text, const vcl::String &caption)>;

enum class BoxIcon { None, Error };

// `details`, when not empty, is a second part of the box under the text; it wraps between words
// only, so a device path in it stays on one line. `icon` Error shows the system's error icon.
void ShowMessageBox(const vcl::String &text, const vcl::String &caption,
                    const vcl::String &details = {}, BoxIcon icon = BoxIcon::None);
// The platform's own box, which ShowMessageBox shows when no hook is set (qt/MessageBox.cpp,
// win32/MessageBox.cpp).
void ShowSystemMessageBox(const vcl::String &text, const vcl::String &caption,
                          const vcl::String &details, BoxIcon icon);
#ifndef _WIN32
// The box ShowMessageBox shows when no hook is set, in the forms' font.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString &text, const QString &caption,
                                            const QString &details, BoxIcon icon);
#endif
// Replaces the hook; returns the previous one. An empty hook restores the real message box.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// A hook that also sees the box's second part. Each hook that is set sees every box; with
// either set, no real box is shown.
using MessageBoxDetailsHook = std::function<void(
    const vcl::String &text, const vcl::String &caption, const vcl::String &details)>;
MessageBoxDetailsHook SetMessageBoxDetailsHook(MessageBoxDetailsHook hook);

}  // namespace qdr615app
