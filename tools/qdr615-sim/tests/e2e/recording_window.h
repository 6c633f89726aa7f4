// A window that records the device library's notifications, for the end-to-end tests and the
// latency bench.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "qdr615core.h"

namespace sim_e2e {

// Copies the mirrored fields only: inside a notification the reader waits,
// so they hold one whole frame; port, reader_thread and connected belong to
// the caller's thread.
inline void copy_mirror(scope_device &to, const scope_device &from) {
    std::memcpy(to.channel, from.channel, sizeof from.channel);
    const size_t start = offsetof(scope_device, hold);
    std::memcpy(reinterpret_cast<char *>(&to) + start,
                reinterpret_cast<const char *>(&from) + start, sizeof(scope_device) - start);
}

// A msg_window that handles notifications on the reader thread itself: it
// counts them, stamps the last one, and keeps a copy of the record as the
// notified frame left it.
struct RecordingWindow {
    msg_window window{&RecordingWindow::send};
    std::mutex mutex;
    std::condition_variable changed;
    int settings = 0;
    int samples = 0;
    scope_device snapshot{};
    std::vector<std::chrono::steady_clock::time_point> sample_times;
    std::function<void()> on_samples;  // optional, runs on the reader thread

    static intptr_t send(msg_window *w, uint32_t msg, uintptr_t wparam, intptr_t) {
        auto *self = reinterpret_cast<RecordingWindow *>(w);
        const auto now = std::chrono::steady_clock::now();
        if (msg == WM_SCOPE_SAMPLES && self->on_samples)
            self->on_samples();
        std::lock_guard lock(self->mutex);
        copy_mirror(self->snapshot, *reinterpret_cast<const scope_device *>(wparam));
        if (msg == WM_SCOPE_SETTINGS)
            ++self->settings;
        if (msg == WM_SCOPE_SAMPLES) {
            ++self->samples;
            self->sample_times.push_back(now);
        }
        self->changed.notify_all();
        return 0;
    }

    // Waits until `done` holds (checked under the lock); false after the time-out.
    template <typename Pred>
    bool wait_for(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return done(*this); });
    }
};

}  // namespace sim_e2e
