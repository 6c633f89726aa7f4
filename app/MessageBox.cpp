/*
 * Shows the program's message box unless a test hook is set. Both hooks live in function-local
 * statics. ShowMessageBox calls each hook that is set, and builds and runs the Qt box modally only
 * when neither is set. Details become rich text that wraps only between words.
 */
#include "MessageBox.h"

#include <QMessageBox>

#include "FormFont.h"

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

// Rich text in which a line breaks only at a space: each word is kept whole.
QString WordsKeptWhole(const QString &text) {
    // Each line's words are escaped and wrapped in nobr, joined by plain spaces where breaks may
    // fall: "a<b c" becomes <p><nobr>a&lt;b</nobr> <nobr>c</nobr></p>.
    QStringList lines;
    for (const QString &line : text.split('\n')) {
        QStringList words;
        for (const QString &word : line.split(' '))
            words << "<nobr>" + word.toHtmlEscaped() + "</nobr>";
        lines << words.join(' ');
    }
    return "<p>" + lines.join("<br>") + "</p>";
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const QString &text, const QString &caption,
                                            const QString &details, BoxIcon icon) {
    auto box = std::make_unique<QMessageBox>(
        icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text,
        QMessageBox::Ok, nullptr);
    box->setFont(FormFont());
    if (!details.isEmpty()) {
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(WordsKeptWhole(details));
    }
    return box;
}

void ShowMessageBox(const QString &text, const QString &caption, const QString &details,
                    BoxIcon icon) {
    const MessageBoxHook &hook = CurrentHook();
    const MessageBoxDetailsHook &detailsHook = CurrentDetailsHook();
    if (hook)
        hook(text, caption);
    if (detailsHook)
        detailsHook(text, caption, details);
    if (hook || detailsHook)
        return;
    MakeMessageBox(text, caption, details, icon)->exec();
}

// std::exchange installs the new hook and hands back the old one, so a test can put it back
// afterwards.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(CurrentHook(), std::move(hook));
}

MessageBoxDetailsHook SetMessageBoxDetailsHook(MessageBoxDetailsHook hook) {
    return std::exchange(CurrentDetailsHook(), std::move(hook));
}

}  // namespace qdr615app
