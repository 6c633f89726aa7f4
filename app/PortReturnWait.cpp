/*
 * Tracks one wait for a lost port, rescheduling the next attempt one interval ahead on each due
 * Tick.
 */
#include "PortReturnWait.h"

#include <utility>

namespace qdr615app {

void PortReturnWait::Start(std::string port, Clock::time_point now) {
    port_ = std::move(port);
    waiting_ = true;
    next_ = now + interval_;
}

bool PortReturnWait::Tick(Clock::time_point now, const std::function<bool()> &attempt) {
    if (!waiting_ || now < next_)
        return false;
    // This is rescheduled before the attempt, so a failed attempt waits a full interval.
    next_ = now + interval_;
    if (!attempt())
        return false;
    waiting_ = false;
    return true;
}

}  // namespace qdr615app
