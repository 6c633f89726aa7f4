// A combo box, either pick-from-list only or editable. OnChange fires on the user's choice or
// edit only; setting ItemIndex or Text from code stays silent.
#pragma once

#include <QComboBox>
#include <QStringList>

#include "vcl/notify_event.h"

namespace vcl {

class TComboBox : public QComboBox {
public:
    enum class Style { DropDownList, DropDown };

    TComboBox(Style style, QWidget *parent);

    void SetItems(const QStringList &items);
    int ItemIndex() const { return currentIndex(); }
    // An index with no item (negative or past the end) leaves the box with no selection.
    void SetItemIndex(long long index);
    QString Text() const { return currentText(); }
    void SetText(const QString &text);

    TNotifyEvent OnChange;
};

}  // namespace vcl
