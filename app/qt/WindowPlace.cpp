#include "qt/WindowPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>

namespace qdr615app {

namespace {

// The start of a span of `length` centred on [start, start + room), never before `start`.
int CentredStart(int start, int room, int length) {
    return start + std::max(0, (room - length) / 2);
}

void Centre(QWidget *window) {
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(CentredOnScreen(window->frameGeometry(), screen->availableGeometry()));
}

// Places the window at its first showing, then once more as soon as a frame is around it (the
// window manager tells its size after mapping, with or without a move). Without a window manager
// no frame comes; the watch then ends after a while.
class FirstPlacement : public QObject {
public:
    explicit FirstPlacement(QWidget *window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != window_)
            return false;
        if (!shown_) {
            if (event->type() == QEvent::Show) {
                shown_ = true;
                Centre(window_);
                QTimer::singleShot(kWatch, this, [this] { deleteLater(); });
            }
        } else if (!framed_ && window_->frameGeometry() != window_->geometry()) {
            framed_ = true;
            Centre(window_);
            deleteLater();
        }
        return false;
    }

private:
    static constexpr std::chrono::seconds kWatch{10};
    QWidget *window_;
    bool shown_ = false;
    bool framed_ = false;
};

}  // namespace

QPoint CentredOnScreen(const QRect &frame, const QRect &available) {
    return {CentredStart(available.left(), available.width(), frame.width()),
            CentredStart(available.top(), available.height(), frame.height())};
}

void CentreWhenShown(QWidget *window) {
    window->installEventFilter(new FirstPlacement(window));
}

}  // namespace qdr615app
