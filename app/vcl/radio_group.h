// A group box holding one radio button per item, spread evenly below the caption. OnClick fires
// whenever ItemIndex changes, by a click or from code.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

#include "vcl/notify_event.h"

namespace vcl {

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString &caption, QWidget *parent);

    void SetItems(const QStringList &items);
    int ItemCount() const;
    // -1 when no item is selected.
    int ItemIndex() const { return buttons_.checkedId(); }
    // An index with no item clears the selection.
    void SetItemIndex(long long index);
    // The button of item `index`, null when there is none.
    QAbstractButton *ItemButton(int index) const { return buttons_.button(index); }
    // Clicks item `index` as the user would.
    void ClickItem(int index);

    TNotifyEvent OnClick;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ArrangeItems();

    QButtonGroup buttons_;
};

}  // namespace vcl
