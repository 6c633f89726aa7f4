#include "vcl/label.h"

#include <QFontMetrics>

namespace vcl {

TLabel::TLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FitToCaption();
}

void TLabel::SetCaption(const QString &caption) {
    if (caption == text())
        return;
    setText(caption);
    FitToCaption();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitToCaption();
}

void TLabel::SetRightAligned(bool right) {
    rightAligned_ = right;
    setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
}

void TLabel::FitToCaption() {
    if (!autoSize_)
        return;
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text());
    const int height = metrics.height();
    if (rightAligned_)
        setGeometry(geometry().right() + 1 - width, y(), width, height);
    else
        resize(width, height);
}

}  // namespace vcl
