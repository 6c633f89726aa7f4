#include "MessageBox.h"

#include <QMessageBox>

namespace qdr615app {

namespace {

MessageBoxHook &CurrentHook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void ShowMessageBox(const QString &text, const QString &caption) {
    if (const MessageBoxHook &hook = CurrentHook()) {
        hook(text, caption);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, nullptr);
    box.exec();
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(CurrentHook(), std::move(hook));
}

}  // namespace qdr615app
