// The scope control's Qt side: the screen's menu on its widget, and the
// picture as an image for Qt hosts.
#include <QImage>
#include <QWidget>

#include "CQdr615Ctrl.h"
#include "ControlScreenShell.h"
#include "ScreenMenuFilter.h"

QImage CQdr615Ctrl::RenderPicture() {
    return ControlScreenShell::Image(Picture());
}

void CQdr615Ctrl::InstallScreenMenu() {
    if (QWidget *window = GetWindow()) {
        // The screen takes the focus so that the menu key and Shift+F10 reach it.
        window->setFocusPolicy(Qt::StrongFocus);
        window->installEventFilter(new ScreenMenuFilter(window, [this](const QPoint &global_pos) {
            kept_screen.ShowMenu({global_pos.x(), global_pos.y()});
        }));
    }
}
