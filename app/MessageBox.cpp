#include "MessageBox.h"

#include <QMessageBox>

namespace qdr615app {

namespace {

MessageBoxHook &CurrentHook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void ShowMessageBox(const QString &text, const QString &caption, const QString &details) {
    if (const MessageBoxHook &hook = CurrentHook()) {
        hook(text, caption, details);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, nullptr);
    box.setInformativeText(details);
    box.exec();
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(CurrentHook(), std::move(hook));
}

}  // namespace qdr615app
