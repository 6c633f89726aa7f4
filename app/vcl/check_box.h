// A check box with its caption left of the box. OnClick fires whenever Checked changes, by a
// click or from code, as the form's refresh expects (its guard flag silences the handler).
#pragma once

#include <QCheckBox>

#include "vcl/notify_event.h"

namespace vcl {

class TCheckBox : public QCheckBox {
public:
    TCheckBox(const QString &caption, QWidget *parent);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    TNotifyEvent OnClick;
};

}  // namespace vcl
