/*
 * Builds a combo box whose drop-down rows can carry a note, stored on each item under kNoteRole
 * and drawn after the item's text. The constructor installs NoteDelegate, which paints and
 * measures each row with its note. SetItems fills the names and then the notes, and FitListToItems
 * widens the list from the delegate's size hints. In the editable style the tooltip follows the
 * edit text, and an unfocused edit keeps its cursor at the end of the text. OnChange is connected
 * only to activation and text edits.
 */
#include "vcl/combo_box.h"

#include "vcl/behaviour.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace vcl {

namespace {

// Paints an item's text, then its note after a gap, in the colour of disabled text.
class NoteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The gap scales with the font: it is two M widths in the row's font.
    static int Gap(const QFontMetrics &metrics) { return metrics.horizontalAdvance("MM"); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString note = index.data(TComboBox::kNoteRole).toString();
        if (note.isEmpty())
            return;
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QFontMetrics metrics(item.font);
        // The note starts where the item text ends: style margin plus text width plus gap. For
        // example, a margin of 4, a text of 60 and a gap of 20 put it 84 px in from the row's
        // left.
        QRect place = item.rect.adjusted(
            TextMargin(item) + metrics.horizontalAdvance(item.text) + Gap(metrics), 0, 0, 0);
        // Saving and restoring keeps the pen and font changes out of the next row's painting.
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(QPalette::Disabled, QPalette::Text));
        // A selected row is painted over the highlight, so there the note takes the
        // highlighted-text colour instead of grey.
        if (item.state & QStyle::State_Selected)
            painter->setPen(item.palette.color(QPalette::HighlightedText));
        painter->drawText(place, Qt::AlignLeft | Qt::AlignVCenter, note);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString note = index.data(TComboBox::kNoteRole).toString();
        if (!note.isEmpty()) {
            const QFontMetrics metrics(option.font);
            // This widens the hint by exactly what paint adds, so sizeHintForColumn in
            // FitListToItems counts the note.
            size.rwidth() += Gap(metrics) + metrics.horizontalAdvance(note);
        }
        return size;
    }

private:
    static int TextMargin(const QStyleOptionViewItem &item) {
        const QStyle *style = item.widget ? item.widget->style() : nullptr;
        // With no widget or style this falls back to 4 px; otherwise it is the focus-frame margin
        // plus one.
        return style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, item.widget) + 1 : 4;
    }
};

}  // namespace

TComboBox::TComboBox(Style style, QWidget *parent) : QComboBox(parent) {
    setEditable(style == Style::DropDown);
    // NoInsert keeps typed text out of the item list.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this] { Fire(OnChange); });
    if (QLineEdit *edit = lineEdit()) {
        connect(edit, &QLineEdit::textEdited, this, [this] { Fire(OnChange); });
        connect(edit, &QLineEdit::textChanged, this, [this] { ShowTextEnd(); });
    }
    setItemDelegate(new NoteDelegate(this));
}

void TComboBox::SetItems(const QStringList &items, const QStringList &notes) {
    SetItems(items);
    // Notes past the item count are ignored, and items past the notes get no note.
    for (int i = 0; i < count() && i < notes.size(); ++i)
        setItemData(i, notes[i], kNoteRole);
    FitListToItems();
}

QString TComboBox::ItemNote(int index) const {
    return itemData(index, kNoteRole).toString();
}

void TComboBox::FitListToItems() {
    QAbstractItemView *list = view();
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // The minimum width covers the widest row, both frame sides and a vertical scroll bar, so rows
    // are not clipped when the bar shows.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
}

void TComboBox::ShowTextEnd() {
    QLineEdit *edit = lineEdit();
    setToolTip(edit->text());
    // Only an unfocused edit is moved to the end, so the cursor of a user who is typing is left
    // alone.
    if (!edit->hasFocus())
        edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

void TComboBox::SetItems(const QStringList &items) {
    clear();
    addItems(items);
    FitListToItems();
}

void TComboBox::SetItemIndex(long long index) {
    setCurrentIndex(ItemIndexOf(index, count()));
}

void TComboBox::SetText(const QString &text) {
    // A list-only box selects the matching item; findText gives -1 for no match, which leaves no
    // item current.
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text));
}

}  // namespace vcl
