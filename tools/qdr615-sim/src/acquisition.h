// When the scope takes its next trace: hold, the trigger modes and the
// once mode's single shot.
#pragma once

#include <array>
#include <optional>

#include "scope_state.h"
#include "waveform.h"

namespace qdr615sim {

class Acquisition {
public:
    // Start time of the next trace if one is taken now, else nothing.
    //  hold:   never.
    //  roll:   always, at `now`, without waiting for the trigger.
    //  run:    at the trigger when the signal crosses the level, else at `now`.
    //  normal: only at the trigger.
    //  once:   at the trigger, once; then not again until re-armed.
    std::optional<double> next_trace(const ScopeState &state, const std::array<Signal, 2> &signals,
                                     double now);

    // Once mode chosen again, or a manual restart: one more triggered trace.
    void rearm() { once_armed_ = true; }
    bool once_armed() const { return once_armed_; }

private:
    bool once_armed_ = true;
};

}  // namespace qdr615sim
