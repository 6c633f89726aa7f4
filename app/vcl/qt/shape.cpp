/*
 * Paints a rectangle filled with the brush colour and outlined in black.
 */
#include "vcl/shape.h"

#include <QPainter>

namespace vcl {

TShape::TShape(QColor brush, QWidget *parent) : QWidget(parent), brush_(brush) {}

void TShape::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(brush_);
    // Shrinking by one keeps the outline's right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace vcl
