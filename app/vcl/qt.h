// The component layer on the toolkit: the widgets of this folder, and the few free functions,
// aliases and text helpers by which the window's shared code places, enables and wires them.
#pragma once

#include <QAction>
#include <QIcon>
#include <QLayout>
#include <QColor>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qt/FormFont.h"
#include "qt/WindowPlace.h"
#include "vcl/check_box.h"
#include "vcl/combo_box.h"
#include "vcl/group_box.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/notify_event.h"
#include "vcl/panel.h"
#include "vcl/radio_group.h"
#include "vcl/scroll_bar.h"
#include "vcl/shape.h"
#include "vcl/speed_button.h"
#include "vcl/text.h"

namespace vcl {

using TWinControl = QWidget;
using TMainMenu = QMenuBar;
using TMenu = QMenu;
using TMenuItem = QAction;
using Orientation = Qt::Orientation;
inline constexpr Orientation Horizontal = Qt::Horizontal;
inline constexpr Orientation Vertical = Qt::Vertical;

// A colour given as red, green, blue.
inline QColor RGBColor(int red, int green, int blue) {
    return QColor(red, green, blue);
}

inline void SetBounds(QWidget *control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
}
inline void SetPlace(QWidget *control, int left, int top) {
    control->move(left, top);
}
inline void SetCaption(QAbstractButton *button, const String &caption) {
    button->setText(caption);
}
inline void SetEnabled(QWidget *control, bool enabled) {
    control->setEnabled(enabled);
}
inline void SetEnabled(QAction *item, bool enabled) {
    item->setEnabled(enabled);
}
inline bool Enabled(const QAction *item) {
    return item->isEnabled();
}

// A picture of the program's own, by name.
inline QImage ProgramPicture(const char *name) {
    return QImage(QString(":/pictures/%1.bmp").arg(QLatin1String(name)));
}

// The main menu: submenus and items in order, each item with its click handler.
inline TMenu *AddMenu(TMainMenu *menu, const char *caption) {
    QMenu *submenu = menu->addMenu(caption);
    // Menus are windows of their own: they take the form's font only when given it.
    submenu->setFont(menu->font());
    return submenu;
}
inline TMenuItem *AddItem(TMenu *menu, const char *caption, const TNotifyEvent &onClick) {
    QAction *item = menu->addAction(caption);
    QObject::connect(item, &QAction::triggered, item, [onClick] { Fire(onClick); });
    return item;
}
inline TMenuItem *AddSeparator(TMenu *menu) {
    return menu->addSeparator();
}

// Keyboard focus: what Tab stops at. A control with a window of its own inside (the scope
// control's) takes the focus there.
using FocusTarget = QWidget *;
inline FocusTarget FocusOf(QWidget *control) {
    return control;
}
inline FocusTarget FocusOf(TRadioGroup *group, int item) {
    return group->ItemButton(item);
}
inline FocusTarget FocusInside(QWidget *control) {
    const auto windows = control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    return windows.isEmpty() ? control : windows.front();
}
// Tab goes through `order` in turn, Shift+Tab back.
inline void SetTabOrder(const std::vector<FocusTarget> &order) {
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
// The panel draws a focus frame around `framed` while the focus is in it.
inline void SetFocusFrame(TPanel *panel, QWidget *framed) {
    panel->SetFocusFrameAround(framed);
}

// A timer of the window's thread; OnTimer fires every Interval ms while enabled.
class TTimer : public QTimer {
public:
    TTimer(int intervalMs, QObject *owner) : QTimer(owner) {
        setInterval(intervalMs);
        connect(this, &QTimer::timeout, this, [this] { Fire(OnTimer); });
    }
    bool Enabled() const { return isActive(); }
    void SetEnabled(bool enabled) { enabled ? start() : stop(); }

    TNotifyEvent OnTimer;
};

// A top-level form with a fixed single border, a system menu and a minimise box, laid out in
// pixels for the program's font, centred on the screen when first shown (with its frame on it).
class TForm : public QMainWindow {
public:
    explicit TForm(const char *name)
        : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint) {
        setObjectName(name);
        setFont(qdr615app::FormFont());
        QIcon icon;
        for (const int size : {16, 32, 48, 256})
            icon.addFile(QString(":/pictures/icons/hicolor/%1x%1/apps/qdr615.png").arg(size));
        setWindowIcon(icon);
        qdr615app::CentreWhenShown(this);
    }

    void SetCaption(const String &caption) { setWindowTitle(caption); }
    void Close() { close(); }
    // Runs `call` on the window's thread once the current message has been handled; never after
    // the form is gone.
    void PostCall(std::function<void()> call) { QTimer::singleShot(0, this, std::move(call)); }
    TMainMenu *MainMenu() { return menuBar(); }
    // The client area, fixed at this size; the menu bar comes on top of it.
    TWinControl *ClientArea(int width, int height) {
        auto *client = new QWidget(this);
        client->setFixedSize(width, height);
        setCentralWidget(client);
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        return client;
    }
};

// A top-level window without border, shown alone (Show) or modally (exec returns when it closes).
// OnShow runs each time before it is shown; it is centred on the screen the first time only.
class TBorderlessForm : public QDialog {
public:
    explicit TBorderlessForm(const char *name) : QDialog(nullptr, Qt::FramelessWindowHint) {
        setObjectName(name);
    }

    void SetCaption(const String &caption) { setWindowTitle(caption); }
    void Close() { close(); }

    TNotifyEvent OnShow;

    void setVisible(bool visible) override {
        if (visible && !isVisible()) {
            Fire(OnShow);
            // Centred the first time only; shown again, it comes back where it was.
            if (!FPlaced) {
                FPlaced = true;
                if (const QScreen *screen = QGuiApplication::primaryScreen()) {
                    QRect place(QPoint(), size());
                    place.moveCenter(screen->availableGeometry().center());
                    move(place.topLeft());
                }
            }
        }
        QDialog::setVisible(visible);
    }

protected:
    void showEvent(QShowEvent *event) override {
        QDialog::showEvent(event);
        // Mapping a window again keeps its old stacking place, under windows created after it;
        // shown again, it must come on top.
        raise();
    }

private:
    bool FPlaced = false;
};

}  // namespace vcl
