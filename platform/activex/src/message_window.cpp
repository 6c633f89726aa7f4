#include "activex/message_window.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace activex {
namespace {

// One message on its way to the GUI thread. Shared between the sender and the
// queue, so a sender that gives up leaves nothing dangling behind it.
struct Delivery {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    uint64_t generation = 0;
    intptr_t result = 0;
    bool done = false;
};

}  // namespace

// Outlives the MessageWindow while a delivery is running, so that a handler
// may destroy the window's owner.
struct MessageWindow::State {
    explicit State(Handler h) : handler(std::move(h)) {}

    Handler handler;     // GUI thread only
    int delivering = 0;  // GUI thread only: handlers running now
    std::mutex mutex;    // guards everything below
    std::condition_variable settled;
    int wake_fd = -1;  // eventfd the GUI thread listens to
    bool open = false;
    uint64_t generation = 0;  // advanced by every Close
    std::deque<std::shared_ptr<Delivery>> queue;
};

MessageWindow::MessageWindow(Handler handler)
    : state_(std::make_shared<State>(std::move(handler))), gui_thread_(std::this_thread::get_id()) {
    handle_.send = &MessageWindow::SendThunk;
    handle_.owner = this;
    // The GUI thread is woken through an eventfd rather than a posted Qt
    // event, so nothing crosses threads except under our own mutex.
    state_->wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state_->wake_fd >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(state_->wake_fd, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                         [state = state_] { DeliverQueued(state); });
    }
}

MessageWindow::~MessageWindow() {
    Close();
    if (notifier_) {
        notifier_->setEnabled(false);
        if (state_->delivering > 0) {
            // Destroyed from inside a delivery that the notifier started.
            notifier_.release()->deleteLater();
        } else {
            notifier_.reset();
        }
    }
    std::lock_guard lock(state_->mutex);
    if (state_->wake_fd >= 0) {
        ::close(state_->wake_fd);
        state_->wake_fd = -1;
    }
}

void MessageWindow::Open() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
}

void MessageWindow::Close() {
    {
        std::lock_guard lock(state_->mutex);
        state_->open = false;
        ++state_->generation;
        state_->queue.clear();
    }
    state_->settled.notify_all();
}

bool MessageWindow::IsOpen() const {
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

size_t MessageWindow::PendingCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

intptr_t MessageWindow::SendThunk(msg_window *window, uint32_t message, uintptr_t wparam,
                                  intptr_t lparam) {
    return static_cast<Handle *>(window)->owner->Send(message, wparam, lparam);
}

intptr_t MessageWindow::Send(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    const std::shared_ptr<State> state = state_;
    if (std::this_thread::get_id() == gui_thread_) {
        if (!IsOpen()) {
            return 0;
        }
        ++state->delivering;
        const intptr_t result = state->handler(message, wparam, lparam);
        --state->delivering;
        return result;
    }

    auto delivery = std::make_shared<Delivery>(Delivery{message, wparam, lparam});
    std::unique_lock lock(state->mutex);
    if (!state->open || state->wake_fd < 0) {
        return 0;
    }
    delivery->generation = state->generation;
    state->queue.push_back(delivery);
    eventfd_write(state->wake_fd, 1);
    state->settled.wait(
        lock, [&] { return delivery->done || delivery->generation != state->generation; });
    return delivery->done ? delivery->result : 0;
}

void MessageWindow::DeliverQueued(const std::shared_ptr<State> &state) {
    {
        std::lock_guard lock(state->mutex);
        eventfd_t ignored = 0;
        if (state->wake_fd >= 0) {
            eventfd_read(state->wake_fd, &ignored);
        }
    }
    for (;;) {
        std::shared_ptr<Delivery> delivery;
        {
            std::lock_guard lock(state->mutex);
            if (state->queue.empty()) {
                return;
            }
            delivery = std::move(state->queue.front());
            state->queue.pop_front();
        }
        ++state->delivering;
        const intptr_t result =
            state->handler(delivery->message, delivery->wparam, delivery->lparam);
        --state->delivering;
        {
            std::lock_guard lock(state->mutex);
            delivery->result = result;
            delivery->done = true;
        }
        state->settled.notify_all();
    }
}

}  // namespace activex
