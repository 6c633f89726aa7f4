// Dialogs described as their resources describe them: places and sizes in
// dialog units, laid out in pixels from the dialog's font.
//
// Dialog units: one horizontal unit is a quarter of the font's average
// character width, one vertical unit an eighth of its height. The average
// width is that of the 52 letters A..Z a..z, halved with rounding: base_x =
// (advance("A..Za..z") / 26 + 1) / 2; base_y = the font's line height. A place
// x, y, width, height becomes x * base_x / 4, y * base_y / 8, ... rounded to
// the nearest pixel. A font missing on the system is replaced by Qt's nearest
// match, so the pixels follow the font actually used.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <vector>

class QDialog;
class QWidget;

namespace activex {

// Button identifiers that end a modal dialog.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

struct DialogItem {
    enum class Kind { static_text, icon, push_button, default_push_button };
    Kind kind = Kind::static_text;
    int id = -1;  // -1: a static item
    QRect place;  // dialog units
    QString text;
    QPixmap picture;  // icon items
};

struct DialogTemplate {
    QString caption;
    QRect place;  // dialog units; the origin matters only for a top-level dialog
    QString font_family;
    int font_points = 8;
    std::vector<DialogItem> items;
};

class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);

    int base_x() const { return base_x_; }
    int base_y() const { return base_y_; }
    QRect ToPixels(const QRect &units) const;

private:
    int base_x_;
    int base_y_;
};

QFont DialogFont(const DialogTemplate &dialog);

// Makes every item of `dialog` a child of `target` at its pixel place and
// sizes `target` to the dialog. Buttons with kIdOk / kIdCancel end `target`'s
// dialog (if it is one) with accept / reject.
void LayOutDialog(const DialogTemplate &dialog, QWidget *target);

// A dialog built from `dialog`, owned by the caller.
QDialog *CreateDialog(const DialogTemplate &dialog, QWidget *parent);

// Shows the dialog modally and returns when the user closes it: kIdOk when
// accepted, kIdCancel otherwise.
int RunModalDialog(const DialogTemplate &dialog, QWidget *parent);

}  // namespace activex
