#include "control_window.h"

#include <QPaintEvent>
#include <QPainter>

#include "activex/control_base.h"
#include "gdi/surface.h"

namespace activex {

ControlWindow::ControlWindow(ControlBase &control) : control_(control) {
    // Every paint covers the whole window from the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ControlWindow::paintEvent(QPaintEvent *event) {
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        erase_ = true;
    }
    if (erase_) {
        image_.fill(Qt::black);
        erase_ = false;
    }
    // Format_RGB32 holds 0xFFRRGGBB, the pixel layout of the drawing surfaces.
    gdi::Surface surface(reinterpret_cast<gdi::Pixel *>(image_.bits()), image_.width(),
                         image_.height(), static_cast<int>(image_.bytesPerLine() / 4));
    const QRect dirty = event->rect();
    control_.OnDraw(&surface, gdi::Rect{0, 0, width(), height()},
                    gdi::Rect{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1});
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace activex
