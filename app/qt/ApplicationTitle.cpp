#include "qt/ApplicationTitle.h"

#include <xcb/xcb.h>

#include <QFileInfo>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace qdr615app {
namespace {

xcb_connection_t *X11Connection() {
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// WM_CLASS: the instance name (as the toolkit chose it: RESOURCE_NAME, else the program's file
// name), then the class name, each ending in a zero byte.
QByteArray WindowClass() {
    QByteArray instance = qgetenv("RESOURCE_NAME");
    if (instance.isEmpty())
        instance = QFileInfo(QCoreApplication::arguments().value(0)).fileName().toLocal8Bit();
    return instance + '\0' + QCoreApplication::applicationName().toLocal8Bit() + '\0';
}

void SetWindowClass(xcb_connection_t *connection, const QWidget *window) {
    const QByteArray value = WindowClass();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window->winId()), XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()), value.constData());
    xcb_flush(connection);
}

// Gives each top-level window the class as soon as its native window exists, before it is
// mapped.
class WindowClassSetter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::WinIdChange) {
            auto *widget = qobject_cast<QWidget *>(watched);
            xcb_connection_t *connection = X11Connection();
            if (widget && widget->isWindow() && widget->internalWinId() && connection)
                SetWindowClass(connection, widget);
        }
        return false;
    }
};

}  // namespace

void SetApplicationTitle(const QString &title) {
    QCoreApplication::setApplicationName(title);
    xcb_connection_t *connection = X11Connection();
    if (!connection)
        return;  // no X11 window class where the windows are not X11 windows
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window->internalWinId())
            SetWindowClass(connection, window);
    }
    // One per application object, which owns it.
    static QPointer<WindowClassSetter> setter;
    if (!setter) {
        setter = new WindowClassSetter;
        setter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(setter);
    }
}

}  // namespace qdr615app
