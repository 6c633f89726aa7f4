/*
 * Drives the Qt event loop for tests. It can poll a condition between short rounds of event
 * processing, run events for a fixed span, wait until a window is exposed, or send a synthetic
 * click straight to a widget.
 */
#include "test_support/qt_events.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <thread>

namespace test_support {

bool process_events_until(const std::function<bool()> &done, std::chrono::milliseconds give_up) {
    const auto end = std::chrono::steady_clock::now() + give_up;
    // The condition is checked before each round, so a condition that already holds returns at
    // once without processing any events.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Leaves the cores to the threads and processes being waited for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void process_events_for(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    // Runs the whole span even when nothing arrives; a span of zero processes no events.
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool show_exposed(QWidget *widget) {
    widget->show();
    return process_events_until(
        [widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
}

void click_at(QWidget *target, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The event is sent directly to target, bypassing the window system. The release carries
        // no held button because none remains down after it.
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

}  // namespace test_support
