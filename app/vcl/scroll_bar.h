// A scroll bar whose OnChange fires for every new position: arrow steps, page steps, every
// position passed while the thumb is dragged, range changes that move it and positions set from
// code. Small change (arrow step) defaults to 1; Min is at the top or the left.
#pragma once

#include <QScrollBar>

#include "vcl/notify_event.h"

namespace vcl {

class TScrollBar : public QScrollBar {
public:
    TScrollBar(Qt::Orientation kind, QWidget *parent);

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Position() const { return value(); }
    // A position outside [Min, Max] is brought to the nearer end.
    void SetPosition(int position) { setValue(position); }
    // Sets both ends at once; the position is kept within the new range.
    void SetRange(int min, int max) { setRange(min, max); }
    void SetLargeChange(int step) { setPageStep(step); }
    void SetSmallChange(int step) { setSingleStep(step); }

    TNotifyEvent OnChange;

protected:
    // Left and Up step towards Min, Right and Down towards Max, Page Up and Page Down by the
    // large change, Home and End to the ends: in both orientations.
    void keyPressEvent(QKeyEvent *event) override;
};

}  // namespace vcl
