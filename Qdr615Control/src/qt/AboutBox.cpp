/*
 * Describes the About dialog as a template, with the control icon beside two text lines and a
 * default OK button at the right, and shows it modally over the given window.
 */
#include "AboutBox.h"

#include "Qdr615Resources.h"

activex::DialogTemplate AboutBoxTemplate() {
    using Kind = activex::DialogItem::Kind;
    activex::DialogTemplate dialog;
    dialog.caption = QStringLiteral(QDR615_TEXT_ABOUT_CAPTION);
    dialog.place = QRect(34, 22, 260, 55);
    dialog.font_family = QStringLiteral("MS Sans Serif");
    dialog.font_points = 8;
    // Only the OK button carries an identifier; the other items use -1.
    dialog.items = {
        {Kind::icon, -1, QRect(10, 10, 20, 20), {}, LoadControlIcon()},
        {Kind::static_text, -1, QRect(40, 10, 170, 8), QStringLiteral(QDR615_TEXT_ABOUT_LINE1), {}},
        {Kind::static_text, -1, QRect(40, 25, 170, 8), QStringLiteral(QDR615_TEXT_ABOUT_LINE2), {}},
        {Kind::default_push_button,
         activex::kIdOk,
         QRect(221, 7, 32, 16),
         QStringLiteral("OK"),
         {}},
    };
    return dialog;
}

void ShowAboutBox(activex::Window parent) {
    activex::RunModalDialog(AboutBoxTemplate(), parent);
}
