#include "vcl/speed_button.h"

#include "vcl/behaviour.h"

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
    down_ = StaysDown(groupIndex_, down);
    down = down_;
    setChecked(down);
    if (down)
        ReleaseGroupSiblings();
}

void TSpeedButton::nextCheckState() {
    const bool down = DownAfterClick(groupIndex_, down_, allowAllUp_);
    if (down != down_)
        SetDown(down);
    else
        setChecked(down);  // the toolkit toggled it; it stays as it was
}

void TSpeedButton::ReleaseGroupSiblings() {
    if (!parentWidget())
        return;
    const auto siblings =
        parentWidget()->findChildren<TSpeedButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (TSpeedButton *other : siblings) {
        if (other != this && ReleasedBySibling(groupIndex_, other->groupIndex_, other->down_)) {
            other->down_ = false;
            other->setChecked(false);
        }
    }
}

}  // namespace vcl
