// Waiting for a lost port to come back: every interval one attempt to connect again, until an
// attempt connects or the wait is stopped. No clock or port of its own: both are handed in.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace qdr615app {

class PortReturnWait {
public:
    using Clock = std::chrono::steady_clock;

    explicit PortReturnWait(std::chrono::milliseconds interval = std::chrono::milliseconds(250))
        : interval_(interval) {}

    // Starts (or restarts) waiting for `port`; the first attempt comes one interval after `now`.
    void Start(std::string port, Clock::time_point now);
    void Stop() { waiting_ = false; }
    bool Waiting() const { return waiting_; }
    const std::string &Port() const { return port_; }

    // Runs `attempt` once an interval has passed since the start or the last attempt. True when
    // the attempt connected; the wait has then ended.
    bool Tick(Clock::time_point now, const std::function<bool()> &attempt);

private:
    std::chrono::milliseconds interval_;
    bool waiting_ = false;
    std::string port_;
    Clock::time_point next_{};
};

}  // namespace qdr615app
