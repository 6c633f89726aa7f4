#include "vcl/scroll_bar.h"

namespace vcl {

TScrollBar::TScrollBar(Qt::Orientation kind, QWidget *parent) : QScrollBar(kind, parent) {
    setFocusPolicy(Qt::NoFocus);
    setSingleStep(1);
    setTracking(true);  // report every position while dragging, not only on release
    connect(this, &QAbstractSlider::valueChanged, this, [this] { Fire(OnChange); });
}

}  // namespace vcl
