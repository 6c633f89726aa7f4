#include "activex/message_window.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace activex {
namespace {

// One message on its way to the GUI thread. It lives on the sender's stack:
// the queue links it while it waits, and the GUI thread touches it after the
// handler only if no Close came in between, for until then the sender is
// still waiting for it. So a send allocates nothing.
struct Delivery {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    uint64_t generation = 0;
    intptr_t result = 0;
    bool done = false;
    Delivery *next = nullptr;
};

}  // namespace

// Outlives the MessageWindow while a delivery is running, so that a handler
// may destroy the window's owner.
struct MessageWindow::State {
    explicit State(Handler h) : handler(std::move(h)) {}

    // Appends; true when the queue was empty (the GUI thread needs a wake-up).
    bool Push(Delivery *delivery) {
        const bool was_empty = head == nullptr;
        (was_empty ? head : tail->next) = delivery;
        tail = delivery;
        ++queued;
        return was_empty;
    }
    Delivery *Pop() {
        Delivery *delivery = head;
        if (delivery != nullptr) {
            head = delivery->next;
            if (head == nullptr) {
                tail = nullptr;
            }
            --queued;
        }
        return delivery;
    }

    Handler handler;     // GUI thread only
    int delivering = 0;  // GUI thread only: handlers running now
    std::mutex mutex;    // guards everything below
    std::condition_variable settled;
    int wake_fd = -1;  // eventfd the GUI thread listens to
    bool open = false;
    uint64_t generation = 0;   // advanced by every Close
    Delivery *head = nullptr;  // queued deliveries, oldest first
    Delivery *tail = nullptr;
    size_t queued = 0;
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
        // The senders of these give up below; their deliveries are theirs again.
        state_->head = state_->tail = nullptr;
        state_->queued = 0;
    }
    state_->settled.notify_all();
}

bool MessageWindow::IsOpen() const {
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

size_t MessageWindow::PendingCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->queued;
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

    Delivery delivery{message, wparam, lparam};
    std::unique_lock lock(state->mutex);
    if (!state->open || state->wake_fd < 0) {
        return 0;
    }
    delivery.generation = state->generation;
    // A queue that already holds deliveries has its wake-up on the way, and
    // the GUI thread takes the queue until it is empty.
    if (state->Push(&delivery)) {
        eventfd_write(state->wake_fd, 1);
    }
    state->settled.wait(lock,
                        [&] { return delivery.done || delivery.generation != state->generation; });
    return delivery.done ? delivery.result : 0;
}

void MessageWindow::DeliverQueued(const std::shared_ptr<State> &state) {
    int wake_fd = -1;
    {
        std::lock_guard lock(state->mutex);
        wake_fd = state->wake_fd;
    }
    if (wake_fd >= 0) {
        // Only this thread closes the descriptor (in the destructor, which
        // disables the notifier first), so it is still open here.
        eventfd_t ignored = 0;
        eventfd_read(wake_fd, &ignored);
    }
    for (;;) {
        Delivery *delivery = nullptr;
        uint32_t message = 0;
        uintptr_t wparam = 0;
        intptr_t lparam = 0;
        uint64_t generation = 0;
        {
            std::lock_guard lock(state->mutex);
            delivery = state->Pop();
            if (delivery == nullptr) {
                return;
            }
            message = delivery->message;
            wparam = delivery->wparam;
            lparam = delivery->lparam;
            generation = delivery->generation;
        }
        ++state->delivering;
        const intptr_t result = state->handler(message, wparam, lparam);
        --state->delivering;
        {
            std::lock_guard lock(state->mutex);
            // After a Close the sender has given up and its delivery is gone.
            if (state->generation != generation) {
                continue;
            }
            delivery->result = result;
            delivery->done = true;
        }
        state->settled.notify_all();
    }
}

}  // namespace activex
