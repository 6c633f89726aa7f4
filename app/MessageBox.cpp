#include "MessageBox.h"

#include <QMessageBox>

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

void ShowMessageBox(const QString &text, const QString &caption, const QString &details) {
    const MessageBoxHook &hook = CurrentHook();
    const MessageBoxDetailsHook &detailsHook = CurrentDetailsHook();
    if (hook)
        hook(text, caption);
    if (detailsHook)
        detailsHook(text, caption, details);
    if (hook || detailsHook)
        return;
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, nullptr);
    box.setInformativeText(details);
    box.exec();
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(CurrentHook(), std::move(hook));
}

MessageBoxDetailsHook SetMessageBoxDetailsHook(MessageBoxDetailsHook hook) {
    return std::exchange(CurrentDetailsHook(), std::move(hook));
}

}  // namespace qdr615app
