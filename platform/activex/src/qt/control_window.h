// The control's window: a widget that paints through the control's OnDraw
// on a surface over the pixels it is shown from, then shows them.
#pragma once

#include <QImage>
#include <QWidget>

namespace activex {

class ControlBase;

class ControlWindow : public QWidget {
public:
    explicit ControlWindow(ControlBase &control);

    // The next paint starts from an erased (black) window.
    void RequestErase() { erase_ = true; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The window's pixels in the image the widget is painted into (its
    // top-level window's backing store), when the control can draw there
    // itself: a plain 32-bit image of one device pixel per pixel. Else null.
    QImage *PaintTarget(QPoint &origin);
    // OnDraw on a surface over the window's pixels, erased first when asked
    // or when the window's size has changed.
    void Paint(uchar *pixels, qsizetype bytes_per_line, const QRect &dirty);

    ControlBase &control_;
    QImage image_;  // for paints elsewhere (a grab, a scaled screen)
    bool erase_ = true;
    QSize painted_size_;
};

}  // namespace activex
