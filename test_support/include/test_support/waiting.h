// Waiting for something another thread or process does, with generous limits that guard
// against a hang; neither measures speed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace test_support {

// Checks `cond` every millisecond for up to 5 s; true once it held.
template <typename Cond>
bool eventually(Cond cond) {
    for (int i = 0; i < 5000; ++i) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// Runs `call` on a thread of its own. True when it returned within `limit`; if it did not,
// `unblock` runs every 10 ms until it does (so the test can go on and end cleanly) and the
// result is false: the call hung.
template <typename Call, typename Unblock>
bool returns_within(std::chrono::milliseconds limit, Call call, Unblock unblock) {
    std::mutex lock;
    std::condition_variable done_changed;
    bool done = false;
    std::thread runner([&] {
        call();
        std::lock_guard guard(lock);
        done = true;
        done_changed.notify_all();
    });
    std::unique_lock guard(lock);
    const bool in_time = done_changed.wait_for(guard, limit, [&] { return done; });
    while (!done) {
        guard.unlock();
        unblock();
        guard.lock();
        done_changed.wait_for(guard, std::chrono::milliseconds(10), [&] { return done; });
    }
    guard.unlock();
    runner.join();
    return in_time;
}

// Runs `call` on this thread (a call that needs this thread's messages cannot move) and returns
// its result; a watchdog ends the whole process with status 3 and says so when it has not
// returned within `limit`, since a hang would otherwise only show as the runner's time-out.
template <typename Call>
auto returns_or_ends_process(const char *what, std::chrono::milliseconds limit, Call call) {
    std::mutex lock;
    std::condition_variable done_changed;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (!done_changed.wait_for(guard, limit, [&] { return done; })) {
            std::fprintf(stderr, "FAILED: %s did not return\n", what);
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
    struct Release {
        std::mutex &lock;
        std::condition_variable &done_changed;
        bool &done;
        std::thread &watchdog;
        ~Release() {
            {
                std::lock_guard guard(lock);
                done = true;
            }
            done_changed.notify_all();
            watchdog.join();
        }
    } release{lock, done_changed, done, watchdog};
    return call();
}

}  // namespace test_support
