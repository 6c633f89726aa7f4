/*
 * Turns a context-menu event, the menu key, or Shift+F10 into a call to the stored callback with a
 * global position, and consumes that event; all other events pass through.
 */
#include "ScreenMenuFilter.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

bool ScreenMenuFilter::eventFilter(QObject *watched, QEvent *event) {
    // Only widget events are handled, since the keyboard case needs the widget's rectangle.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr) {
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        open_(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool menu_key = key->key() == Qt::Key_Menu;
        const bool shift_f10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (menu_key || shift_f10) {
            // From the keyboard the menu opens over the middle of the screen.
            open_(widget->mapToGlobal(widget->rect().center()));
            return true;
        }
    }
    return false;
}
