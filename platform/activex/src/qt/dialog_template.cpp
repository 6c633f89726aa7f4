/*
 * Builds Qt dialogs from templates whose places are given in dialog units. DialogUnits measures
 * the template's font for a horizontal and a vertical base, and ToPixels scales x values by base/4
 * and y values by base/8. LayOutDialog sizes the target and adds a label, icon or push button for
 * each item; CreateDialog and RunModalDialog wrap that in a modal QDialog.
 */
#include "activex/dialog_template.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace activex {
namespace {

// Computes units*base/divisor in 64 bits, rounding halves away from zero: with base 7 and divisor
// 4, 5 units become (35+2)/4 = 9 and -5 units become -9.
int Scale(int units, int base, int divisor) {
    // Rounded to the nearest pixel, also for negative places.
    const long long scaled = static_cast<long long>(units) * base;
    return static_cast<int>(scaled >= 0 ? (scaled + divisor / 2) / divisor
                                        : -((-scaled + divisor / 2) / divisor));
}

}  // namespace

DialogUnits::DialogUnits(const QFont &font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters/26 is the mean width of two letters, halved here with rounding up: 364 pixels give
    // 14, then 7.
    base_x_ = (letters / 26 + 1) / 2;
    base_y_ = metrics.height();
}

QRect DialogUnits::ToPixels(const QRect &units) const {
    return QRect(Scale(units.x(), base_x_, 4), Scale(units.y(), base_y_, 8),
                 Scale(units.width(), base_x_, 4), Scale(units.height(), base_y_, 8));
}

QFont DialogFont(const DialogTemplate &dialog) {
    QFont font(dialog.font_family);
    font.setPointSize(dialog.font_points);
    return font;
}

void LayOutDialog(const DialogTemplate &dialog, QWidget *target) {
    const QFont font = DialogFont(dialog);
    const DialogUnits units(font);
    target->setFont(font);
    target->setFixedSize(units.ToPixels(dialog.place).size());
    auto *as_dialog = qobject_cast<QDialog *>(target);
    for (const DialogItem &item : dialog.items) {
        QWidget *widget = nullptr;
        switch (item.kind) {
            case DialogItem::Kind::static_text: {
                auto *label = new QLabel(item.text, target);
                label->setWordWrap(true);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget = label;
                break;
            }
            case DialogItem::Kind::icon: {
                auto *label = new QLabel(target);
                label->setPixmap(item.picture);
                widget = label;
                break;
            }
            case DialogItem::Kind::push_button:
            case DialogItem::Kind::default_push_button: {
                auto *button = new QPushButton(item.text, target);
                // Only the template's default button is default or auto-default; every other
                // button is set to neither.
                const bool is_default = item.kind == DialogItem::Kind::default_push_button;
                button->setDefault(is_default);
                button->setAutoDefault(is_default);
                // OK and Cancel ids accept or reject only when the target is a QDialog; other
                // buttons get no handler here.
                if (as_dialog && item.id == kIdOk) {
                    QObject::connect(button, &QPushButton::clicked, as_dialog, &QDialog::accept);
                } else if (as_dialog && item.id == kIdCancel) {
                    QObject::connect(button, &QPushButton::clicked, as_dialog, &QDialog::reject);
                }
                widget = button;
                break;
            }
        }
        // Items with a negative id are all named static; the rest are named item plus their id,
        // such as item7.
        widget->setObjectName(item.id >= 0 ? QStringLiteral("item%1").arg(item.id)
                                           : QStringLiteral("static"));
        widget->setGeometry(units.ToPixels(item.place));
    }
}

QDialog *CreateDialog(const DialogTemplate &dialog, QWidget *parent) {
    auto *created = new QDialog(parent, Qt::Dialog | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    created->setWindowTitle(dialog.caption);
    created->setModal(true);
    LayOutDialog(dialog, created);
    const QRect place = DialogUnits(DialogFont(dialog)).ToPixels(dialog.place);
    // Without a parent the template's place is used as a screen position; with a parent, Qt places
    // the dialog.
    if (!parent) {
        created->move(place.topLeft());
    }
    return created;
}

int RunModalDialog(const DialogTemplate &dialog, QWidget *parent) {
    // A host may delete the parent while the dialog runs; the dialog then goes with it.
    const QPointer<QDialog> shown = CreateDialog(dialog, parent);
    // Any end other than accept, the close button included, counts as kIdCancel.
    const int result = shown->exec() == QDialog::Accepted ? kIdOk : kIdCancel;
    delete shown.data();
    return result;
}

}  // namespace activex
