/*
 * Keeps an exclusive QButtonGroup of radio buttons whose ids are their item indices, laid out in
 * equal rows under the caption. SetItems rebuilds the buttons and lays them out, and resizeEvent
 * lays them out again. OnClick fires when a button becomes checked, whether by a click or from
 * code, and not when one is unchecked.
 */
#include "vcl/radio_group.h"

#include "vcl/behaviour.h"

#include <QAbstractButton>
#include <QRadioButton>

namespace vcl {

namespace {
constexpr int kCaptionHeight = 14;  // room left for the group box caption
constexpr int kItemIndent = 8;
}  // namespace

TRadioGroup::TRadioGroup(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {
    buttons_.setExclusive(true);
    // idToggled fires for the button turning off and for the one turning on; only the checked one
    // fires, so one change fires OnClick once.
    connect(&buttons_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Fire(OnClick);
    });
}

void TRadioGroup::SetItems(const QStringList &items) {
    for (QAbstractButton *old : buttons_.buttons()) {
        buttons_.removeButton(old);
        delete old;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], this);
        // The id is the item index, which ItemIndex, ItemButton and ArrangeItems rely on.
        buttons_.addButton(radio, i);
    }
    ArrangeItems();
}

int TRadioGroup::ItemCount() const {
    return static_cast<int>(buttons_.buttons().size());
}

void TRadioGroup::SetItemIndex(long long index) {
    if (const int item = ItemIndexOf(index, ItemCount()); item >= 0) {
        buttons_.button(item)->setChecked(true);
        return;
    }
    // When no item has that index, the selection is cleared; no button becomes checked, so OnClick
    // does not fire.
    if (QAbstractButton *checked = buttons_.checkedButton()) {
        // An exclusive group refuses to uncheck its last button; lift that for a moment.
        buttons_.setExclusive(false);
        checked->setChecked(false);
        buttons_.setExclusive(true);
    }
}

void TRadioGroup::ClickItem(int index) {
    if (QAbstractButton *radio = buttons_.button(index))
        radio->click();
}

void TRadioGroup::resizeEvent(QResizeEvent *event) {
    QGroupBox::resizeEvent(event);
    ArrangeItems();
}

void TRadioGroup::ArrangeItems() {
    const auto items = buttons_.buttons();
    if (items.isEmpty())
        return;
    // The height below the caption, less 4 px, is split evenly. For example, a height of 100 with
    // 4 items gives (100-14-4)/4 = 20 px rows.
    const int rowHeight = (height() - kCaptionHeight - 4) / static_cast<int>(items.size());
    for (int i = 0; i < items.size(); ++i) {
        // Buttons are looked up by id rather than by list order, so row i holds item i.
        QAbstractButton *radio = buttons_.button(i);
        radio->setGeometry(kItemIndent, kCaptionHeight + i * rowHeight, width() - 2 * kItemIndent,
                           rowHeight);
    }
}

}  // namespace vcl
