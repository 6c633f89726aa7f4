#include "vcl/panel.h"

#include <QPainter>

namespace vcl {

TPanel::TPanel(Bevel bevel, QWidget *parent) : QWidget(parent), bevel_(bevel) {
    setAutoFillBackground(true);
}

void TPanel::paintEvent(QPaintEvent *) {
    if (bevel_ == Bevel::None)
        return;
    // One-pixel sunken frame: shadow on the top and left, highlight on the bottom and right.
    QPainter painter(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace vcl
