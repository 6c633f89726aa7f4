#include "control_window.h"

#include <QPaintEvent>
#include <QPainter>

#include "activex/control_base.h"
#include "gdi/surface.h"

namespace activex {

ControlWindow::ControlWindow(ControlBase &control) : control_(control) {
    // Every paint covers the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

QImage *ControlWindow::PaintTarget(QPoint &origin) {
    QPoint offset;
    QPaintDevice *device = redirected(&offset);
    // A shared painter (a grab) or another kind of device is painted through
    // a painter and the window's own image.
    if (device == nullptr || sharedPainter() != nullptr || device->devType() != QInternal::Image) {
        return nullptr;
    }
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0) {
        return nullptr;
    }
    // The painter is moved by minus the offset: the widget sits at -offset.
    origin = -offset;
    if (!image->rect().contains(QRect(origin, size()))) {
        return nullptr;
    }
    return image;
}

void ControlWindow::Paint(uchar *pixels, qsizetype bytes_per_line, const QRect &dirty) {
    if (size() != painted_size_) {
        painted_size_ = size();
        erase_ = true;
    }
    // Format_RGB32 and the opaque ARGB32 formats hold 0xFFRRGGBB, the pixel
    // layout of the drawing surfaces.
    gdi::Surface surface(reinterpret_cast<gdi::Pixel *>(pixels), width(), height(),
                         static_cast<int>(bytes_per_line / 4));
    if (erase_) {
        surface.erase();
        erase_ = false;
    }
    control_.OnDraw(&surface, gdi::Rect{0, 0, width(), height()},
                    gdi::Rect{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1});
    surface.bitmap().write_pending_rows();
}

void ControlWindow::paintEvent(QPaintEvent *event) {
    const QRect dirty = event->rect();
    QPoint origin;
    QImage *target = nullptr;
    // Only a paint of the whole window may go straight to the shown pixels:
    // OnDraw covers all of it, and nothing of anyone else lies inside.
    if (event->region().rectCount() == 1 && dirty.contains(rect())) {
        target = PaintTarget(origin);
    }
    if (target != nullptr) {
        // The picture reaches the shown pixels in its one copy.
        Paint(target->bits() + origin.y() * target->bytesPerLine() + origin.x() * 4,
              target->bytesPerLine(), dirty);
        return;
    }
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        erase_ = true;
    }
    Paint(image_.bits(), image_.bytesPerLine(), dirty);
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace activex
