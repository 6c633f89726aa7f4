// The control's window: a widget that paints through the control's OnDraw
// on a surface over its own image, then shows the image.
#pragma once

#include <QImage>
#include <QWidget>

namespace activex {

class ControlBase;

class ControlWindow : public QWidget {
public:
    explicit ControlWindow(ControlBase &control);

    // The next paint starts from an erased (black) image.
    void RequestErase() { erase_ = true; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ControlBase &control_;
    QImage image_;
    bool erase_ = true;
};

}  // namespace activex
