#include "MessageBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <algorithm>

#include "qt/FormFont.h"

namespace qdr615app {

namespace {

// Rich text in which a line breaks only at a space: a word joiner after each slash and hyphen
// takes away the breaks the toolkit would otherwise allow inside a device path.
QString WordsKeptWhole(const QString &text) {
    QString escaped = text.toHtmlEscaped();
    escaped.replace('/', "/&#8288;").replace('-', "-&#8288;");
    return "<p>" + escaped.replace('\n', "<br>") + "</p>";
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
        // The box is made at least as wide as the longest word, a device path most often.
        if (auto *label = box->findChild<QLabel *>("qt_msgbox_informativelabel")) {
            const QFontMetrics metrics(box->font());
            int widest = 0;
            for (const QString &word : details.split(QRegularExpression("\\s+")))
                widest = std::max(widest, metrics.horizontalAdvance(word));
            label->setMinimumWidth(widest + 2 * metrics.averageCharWidth());
        }
    }
    return box;
}

void ShowSystemMessageBox(const QString &text, const QString &caption, const QString &details,
                          BoxIcon icon) {
    MakeMessageBox(text, caption, details, icon)->exec();
}

}  // namespace qdr615app
