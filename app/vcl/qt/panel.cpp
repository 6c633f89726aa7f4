/*
 * Paints a panel that can draw the style's focus frame around one chosen child while the focus is
 * inside it, and optionally a one-pixel sunken bevel. SetFocusFrameAround records the child and
 * repaints the panel on focus changes that enter or leave it. paintEvent asks FocusInFramedChild
 * whether to draw the frame, then draws the bevel unless it is None.
 */
#include "vcl/panel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace vcl {

TPanel::TPanel(Bevel bevel, QWidget *parent) : QWidget(parent), bevel_(bevel) {
    setAutoFillBackground(true);
}

void TPanel::SetFocusFrameAround(QWidget *child) {
    framed_ = child;
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // The panel repaints when the framed child or any widget inside it loses or gains focus,
        // so the frame appears and disappears.
        if (framed_ && (framed_->isAncestorOf(old) || framed_->isAncestorOf(now) ||
                        old == framed_ || now == framed_))
            update();
    });
}

bool TPanel::FocusInFramedChild() const {
    const QWidget *focus = QApplication::focusWidget();
    // This is true for the child itself or any descendant holding focus, and false when nothing is
    // framed.
    return framed_ && focus && (focus == framed_ || framed_->isAncestorOf(focus));
}

void TPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (FocusInFramedChild()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Shown however the focus came (a click too): the screen has no other sign of it.
        option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        // The frame lies kFocusFrameGap pixels outside the child's geometry on every side.
        option.rect = framed_->geometry().adjusted(-kFocusFrameGap, -kFocusFrameGap, kFocusFrameGap,
                                                   kFocusFrameGap);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    if (bevel_ == Bevel::None)
        return;
    // One-pixel sunken frame: shadow on the top and left, highlight on the bottom and right.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace vcl
