// One QApplication for a gtest program, made before the first test and
// destroyed after the last, on the main thread. Include this header in
// exactly one translation unit of the test program.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace activex::testing_support {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[5] = "test";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment *const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Runs the GUI thread's events until done() holds; false if it still does not
// after a generous while (a guard against a hang, not a measure of speed).
inline bool ProcessEventsUntil(const std::function<bool()> &done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the GUI thread's events for a while: long enough for anything already
// on its way to arrive, for checks that nothing does.
inline void ProcessEventsFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Shows a top-level widget and runs events until its window is exposed, so
// that a repaint reaches it.
inline bool ShowExposed(QWidget *widget) {
    widget->show();
    return ProcessEventsUntil(
        [widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); });
}

}  // namespace activex::testing_support
