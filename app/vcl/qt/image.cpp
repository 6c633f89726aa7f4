/*
 * Shows a picture unscaled at the widget's top-left corner and fires OnClick when the left button
 * is released inside the widget.
 */
#include "vcl/image.h"

#include <QMouseEvent>
#include <QPainter>

namespace vcl {

TImage::TImage(QWidget *parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage &picture, bool autoSize) {
    picture_ = picture;
    // Without autoSize the widget keeps its own size and the picture may be clipped.
    if (autoSize)
        resize(picture_.size());
    update();
}

void TImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void TImage::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the widget fires nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Fire(OnClick);
    QWidget::mouseReleaseEvent(event);
}

}  // namespace vcl
