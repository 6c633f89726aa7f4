// The message box's test hooks, the same on every platform: with a hook set, the box is
// reported to it instead of shown.
#include <utility>

#include "MessageBox.h"

namespace qdr615app {

namespace {

MessageBoxHook &CurrentHook() {
    static MessageBoxHook hook;
    return hook;
}

MessageBoxDetailsHook &CurrentDetailsHook() {
    static MessageBoxDetailsHook hook;
    return hook;
}

}  // namespace

void ShowMessageBox(const vcl::String &text, const vcl::String &caption, const vcl::String &details,
                    BoxIcon icon) {
    const MessageBoxHook &hook = CurrentHook();
    const MessageBoxDetailsHook &detailsHook = CurrentDetailsHook();
    if (hook)
        hook(text, caption);
    if (detailsHook)
        detailsHook(text, caption, details);
    if (hook || detailsHook)
        return;
    ShowSystemMessageBox(text, caption, details, icon);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(CurrentHook(), std::move(hook));
}

MessageBoxDetailsHook SetMessageBoxDetailsHook(MessageBoxDetailsHook hook) {
    return std::exchange(CurrentDetailsHook(), std::move(hook));
}

}  // namespace qdr615app
