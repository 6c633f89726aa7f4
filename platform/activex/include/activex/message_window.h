// The window handle a control gives to the device library: a struct
// msg_window whose send delivers each message to the control on its GUI
// thread while the sending thread waits.
//
// The gate: while closed, send returns 0 at once, and closing it releases
// every sender that is still waiting, also one whose message is being handled
// at that moment, and drops deliveries not yet started. So an owner that
// closes the gate on the GUI thread can then join a sending thread without
// waiting on itself, even from inside a handler of that thread's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "msg_window.h"

class QSocketNotifier;

namespace activex {

class MessageWindow {
public:
    using Handler = std::function<intptr_t(uint32_t message, uintptr_t wparam, intptr_t lparam)>;

    // Made on the GUI thread, which becomes the thread that handles messages.
    // The gate starts closed.
    explicit MessageWindow(Handler handler);
    // Closes the gate. The owner must have stopped every sending thread.
    ~MessageWindow();

    MessageWindow(const MessageWindow &) = delete;
    MessageWindow &operator=(const MessageWindow &) = delete;

    msg_window *handle() { return &handle_; }

    void Open();
    void Close();
    bool IsOpen() const;

    // Messages queued for the GUI thread whose handling has not started.
    size_t PendingCount() const;

private:
    struct State;
    struct Handle : msg_window {
        MessageWindow *owner;
    };

    static intptr_t SendThunk(msg_window *window, uint32_t message, uintptr_t wparam,
                              intptr_t lparam);
    intptr_t Send(uint32_t message, uintptr_t wparam, intptr_t lparam);
    static void DeliverQueued(const std::shared_ptr<State> &state);

    Handle handle_;
    std::shared_ptr<State> state_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::thread::id gui_thread_;
};

}  // namespace activex
