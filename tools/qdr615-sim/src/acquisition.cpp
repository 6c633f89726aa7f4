/*
 * Decides whether the simulated scope takes a trace at `now`, and from what start time, by the
 * hold flag and the trigger mode; once mode alone keeps state, a flag its first triggered trace
 * clears until rearm().
 */
#include "acquisition.h"

namespace qdr615sim {

std::optional<double> Acquisition::next_trace(const ScopeState &state,
                                              const std::array<Signal, 2> &signals, double now) {
    if (state.hold)
        return std::nullopt;
    switch (state.trigger_mode) {
        case TriggerMode::kRoll:
            return now;
        case TriggerMode::kRun:
            return find_trigger(state, signals, now).value_or(now);
        case TriggerMode::kNormal:
            return find_trigger(state, signals, now);
        case TriggerMode::kOnce: {
            if (!once_armed_)
                return std::nullopt;
            const auto start = find_trigger(state, signals, now);
            if (start)
                once_armed_ = false;
            return start;
        }
    }
    // A trigger_mode outside the four cases takes no trace.
    return std::nullopt;
}

}  // namespace qdr615sim
