// Events for widgets from a test: running the GUI thread's events, which a test waits on for what
// the program does in them, and sending the user's input.
#pragma once

#include <chrono>
#include <functional>

class QPoint;
class QWidget;

namespace test_support {

// Runs events until `done` holds; false if it still does not after `give_up` (a guard against
// a hang, not a measure of speed).
bool process_events_until(const std::function<bool()> &done,
                          std::chrono::milliseconds give_up = std::chrono::seconds(30));

// Runs events for `span`: long enough for anything already on its way to arrive, for checks
// that nothing does.
void process_events_for(std::chrono::milliseconds span);

// Shows a top-level widget and runs events until its window is exposed, so that a repaint
// reaches it.
bool show_exposed(QWidget *widget);

// A left click (press and release) at `at` in `target`'s coordinates, delivered at once.
void click_at(QWidget *target, QPoint at);

}  // namespace test_support
