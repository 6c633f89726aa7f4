/*
 * Qt side of the control base: the message window's handler passes each delivered message to
 * WindowProc, which looks it up in the control's message map, and a QPointer holds the window so
 * that it becomes null once a parent deletes it.
 */
#include "activex/control_base.h"

#include "control_window.h"

namespace activex {

ControlBase::ControlBase()
    : message_window_([this](uint32_t message, uintptr_t wparam, intptr_t lparam) {
          return WindowProc(message, wparam, lparam);
      }),
      window_(new ControlWindow(*this)) {}

ControlBase::~ControlBase() {
    // Closing the gate first releases every waiting sender, so none is left blocked on a control
    // being destroyed.
    message_window_.Close();
    // Null when a parent already deleted the widget; deleting null does nothing.
    delete window_.data();
}

QWidget *ControlBase::GetWindow() const {
    return window_.data();
}

void ControlBase::RepaintNow() {
    if (window_) {
        window_->RequestErase();
        window_->repaint();
    }
}

void ControlBase::FireEvent(int32_t dispid) {
    // A copy, so that a sink may replace itself or destroy the control.
    const EventSink sink = event_sink_;
    if (sink) {
        sink(dispid);
    }
}

void ControlBase::OnDraw(gdi::Surface *, const gdi::Rect &, const gdi::Rect &) {}

void ControlBase::OnResetState() {}

MessageMap ControlBase::GetMessageMap() const {
    return {};
}

intptr_t ControlBase::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // The first entry with the message's number wins; any later duplicate is never reached.
    for (const MessageMapEntry &entry : GetMessageMap()) {
        if (entry.message == message) {
            return entry.handler(*this, wparam, lparam);
        }
    }
    return 0;
}

}  // namespace activex
