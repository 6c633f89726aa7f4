/*
 * Builds the combo box from its style and wires OnChange to Qt's activated signal and the line
 * edit's textEdited, both raised only by user actions, so SetItems, SetItemIndex and SetText
 * change the box silently.
 */
#include "vcl/combo_box.h"

#include <QLineEdit>

namespace vcl {

TComboBox::TComboBox(Style style, QWidget *parent) : QComboBox(parent) {
    setEditable(style == Style::DropDown);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this] { Fire(OnChange); });
    // Only an editable box has a line edit.
    if (QLineEdit *edit = lineEdit())
        connect(edit, &QLineEdit::textEdited, this, [this] { Fire(OnChange); });
}

void TComboBox::SetItems(const QStringList &items) {
    clear();
    addItems(items);
}

// With 3 items, index 3 or -2 gives -1 and clears the selection.
void TComboBox::SetItemIndex(long long index) {
    const bool valid = index >= 0 && index < count();
    setCurrentIndex(valid ? static_cast<int>(index) : -1);
}

void TComboBox::SetText(const QString &text) {
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text));
}

}  // namespace vcl
