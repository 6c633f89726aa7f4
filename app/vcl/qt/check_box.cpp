#include "vcl/check_box.h"

namespace vcl {

TCheckBox::TCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent) {
    // Right-to-left puts the box at the right edge and the caption before it.
    setLayoutDirection(Qt::RightToLeft);
    connect(this, &QAbstractButton::toggled, this, [this] { Fire(OnClick); });
}

}  // namespace vcl
