// The program's message box, behind a replaceable hook so tests can see it without blocking.
#pragma once

#include "vcl/text.h"
#include <functional>

namespace qdr615app {

// Shows `text` with `caption`, a single OK button and no owner window; returns when closed.
using MessageBoxHook = std::function<void(const vcl::String &text, const vcl::String &caption)>;

// `details`, when not empty, is a second part of the box under the text.
void ShowMessageBox(const vcl::String &text, const vcl::String &caption,
                    const vcl::String &details = {});
// Replaces the hook; returns the previous one. An empty hook restores the real message box.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// A hook that also sees the box's second part. Each hook that is set sees every box; with
// either set, no real box is shown.
using MessageBoxDetailsHook = std::function<void(
    const vcl::String &text, const vcl::String &caption, const vcl::String &details)>;
MessageBoxDetailsHook SetMessageBoxDetailsHook(MessageBoxDetailsHook hook);

}  // namespace qdr615app
