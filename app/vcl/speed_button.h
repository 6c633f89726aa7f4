// A flat push button that can stay down. Buttons with the same non-zero GroupIndex under one
// parent are exclusive; AllowAllUp lets the down button of a group be released by a click.
#pragma once

#include <QToolButton>

#include "vcl/notify_event.h"

namespace vcl {

class TSpeedButton : public QToolButton {
public:
    explicit TSpeedButton(QWidget *parent);

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }

    bool Down() const { return down_; }
    // Putting a button down releases the others of its group. Setting the state from code never
    // fires OnClick; only a click does (by the user or through click()).
    void SetDown(bool down);

    // Fires after the down state has changed, so the handler reads the new state.
    TNotifyEvent OnClick;

protected:
    void nextCheckState() override;

private:
    void ReleaseGroupSiblings();

    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
};

}  // namespace vcl
