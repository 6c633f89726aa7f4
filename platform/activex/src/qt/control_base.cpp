/*
 * Joins a control to a message window, whose handler forwards each message to WindowProc, and to a
 * ControlWindow that paints through it. Messages are handled only between OpenNotifications and
 * CloseNotifications.
 */
#include "activex/control_base.h"

#include <QWidget>

#include "control_window.h"

namespace activex {

ControlBase::ControlBase()
    : message_window_([this](uint32_t message, uintptr_t wparam, intptr_t lparam) {
          return WindowProc(message, wparam, lparam);
      }),
      window_(new ControlWindow(*this)) {}

ControlBase::~ControlBase() {
    // Closing first makes senders on other threads, both those waiting and any later ones, get 0
    // before the widget goes.
    message_window_.Close();
    delete window_.data();
}

QWidget *ControlBase::GetWindow() const {
    return window_.data();
}

msg_window *ControlBase::GetWindowHandle() {
    return message_window_.handle();
}

void ControlBase::OpenNotifications() {
    message_window_.Open();
}

void ControlBase::CloseNotifications() {
    message_window_.Close();
}

gdi::Point ControlBase::WindowSize() const {
    return window_ ? gdi::Point{window_->width(), window_->height()} : gdi::Point{0, 0};
}

void ControlBase::ResizeWindow(int width, int height) {
    if (window_) {
        window_->resize(width, height);
    }
}

void ControlBase::RepaintNow() {
    if (window_) {
        window_->RequestErase();
        window_->repaint();
    }
}

}  // namespace activex
