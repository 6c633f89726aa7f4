/*
 * Shows a plain-text, top-aligned label that can size itself to its caption. FitToCaption runs
 * after each change that affects the fit.
 */
#include "vcl/label.h"

#include <QFontMetrics>

#include "vcl/behaviour.h"

namespace vcl {

TLabel::TLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent) {
    // Plain text shows markup-like characters exactly as given.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FitToCaption();
}

void TLabel::SetCaption(const QString &caption) {
    // An unchanged caption returns early and skips the refit.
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
    const Bounds fit =
        FitToText({x(), y(), this->width(), this->height()}, metrics.horizontalAdvance(text()),
                  metrics.height(), rightAligned_);
    // A right-aligned label takes the position FitToText returns as well as the size; a
    // left-aligned one keeps its place and only resizes.
    if (rightAligned_)
        setGeometry(fit.left, fit.top, fit.width, fit.height);
    else
        resize(fit.width, fit.height);
}

}  // namespace vcl
