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
    // Items with a note each (notes[i] beside items[i], in a lighter colour, in the drop-down
    // list only): the list is as wide as its widest item with its note, however narrow the box.
    void SetItems(const QStringList &items, const QStringList &notes);
    QString ItemNote(int index) const;
    int ItemIndex() const { return currentIndex(); }
    // An index with no item (negative or past the end) leaves the box with no selection.
    void SetItemIndex(long long index);
    QString Text() const { return currentText(); }
    void SetText(const QString &text);

    TNotifyEvent OnChange;

    // The role of an item's note in the model.
    static constexpr int kNoteRole = Qt::UserRole + 1;

private:
    void FitListToItems();
    // An editable box shows its whole text as its tool tip and the end of a text too long for it.
    void ShowTextEnd();
};

}  // namespace vcl
