// The program's message box, behind a replaceable hook so tests can see it without blocking.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;

namespace qdr615app {

// Shows `text` with `caption`, a single OK button and no owner window; returns when closed.
using MessageBoxHook = std::function<void(const QString &text, const QString &caption)>;

enum class BoxIcon { None, Error };

// `details`, when not empty, is a second part of the box under the text; it wraps between words
// only, so a device path in it stays on one line.
void ShowMessageBox(const QString &text, const QString &caption, const QString &details = {},
                    BoxIcon icon = BoxIcon::None);
// The box ShowMessageBox shows when no hook is set, in the forms' font.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString &text, const QString &caption,
                                            const QString &details, BoxIcon icon);
// Replaces the hook; returns the previous one. An empty hook restores the real message box.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// A hook that also sees the box's second part. Each hook that is set sees every box; with
// either set, no real box is shown.
using MessageBoxDetailsHook =
    std::function<void(const QString &text, const QString &caption, const QString &details)>;
MessageBoxDetailsHook SetMessageBoxDetailsHook(MessageBoxDetailsHook hook);

}  // namespace qdr615app
