#include "vcl/speed_button.h"

namespace vcl {

TSpeedButton::TSpeedButton(QWidget *parent) : QToolButton(parent) {
    // Reached with Tab only (a click leaves the focus where it is); Space clicks it.
    setFocusPolicy(Qt::TabFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Checkable so that every click goes through nextCheckState(); the checked flag mirrors down_.
    setCheckable(true);
    connect(this, &QAbstractButton::clicked, this, [this] { Fire(OnClick); });
}

void TSpeedButton::SetGroupIndex(int index) {
    groupIndex_ = index;
    if (groupIndex_ != 0 && down_)
        ReleaseGroupSiblings();
}

void TSpeedButton::SetDown(bool down) {
    // Outside a group a speed button never stays down.
    if (groupIndex_ == 0)
        down = false;
    down_ = down;
    setChecked(down);
    if (down)
        ReleaseGroupSiblings();
}

void TSpeedButton::nextCheckState() {
    if (groupIndex_ == 0) {
        setChecked(false);
        return;
    }
    if (!down_)
        SetDown(true);
    else if (allowAllUp_)
        SetDown(false);
    else
        setChecked(true);  // the down button of a group stays down
}

void TSpeedButton::ReleaseGroupSiblings() {
    if (!parentWidget())
        return;
    const auto siblings =
        parentWidget()->findChildren<TSpeedButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (TSpeedButton *other : siblings) {
        if (other != this && other->groupIndex_ == groupIndex_ && other->down_) {
            other->down_ = false;
            other->setChecked(false);
        }
    }
}

}  // namespace vcl
