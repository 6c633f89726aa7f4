// The simulated scope at work: reads command frames from the pseudo-
// terminal, answers them, and streams sample frames while a client has the
// device open. Single-threaded; all protocol logic lives in the pure parts.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "acquisition.h"
#include "command_reader.h"
#include "frame_log.h"
#include "line_pacer.h"
#include "noise.h"
#include "port_link.h"
#include "scope_state.h"
#include "waveform.h"

namespace qdr615sim {

struct SimulatorConfig {
    bool paced = true;
    std::array<Signal, 2> signals = default_signals();
    uint64_t seed = 1;
};

class Simulator {
public:
    // Takes over the pseudo-terminal's master; `log` may be closed.
    Simulator(PseudoTerminal terminal, SimulatorConfig config, FrameLog &log);
    ~Simulator();
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // Runs until `stop_fd` becomes readable. False on an unexpected error of
    // the pseudo-terminal (message on standard error).
    bool run(int stop_fd);

private:
    double now() const;
    void client_gone();
    void drop_slave_input();
    void handle_input();
    void queue_sample_frame(double now_s);
    bool write_output(double now_s);
    // Poll time-out in seconds until the next thing to do; negative: none.
    double next_wakeup(double now_s) const;

    PseudoTerminal terminal_;
    SimulatorConfig config_;
    FrameLog &log_;
    ScopeState state_;
    Acquisition acquisition_;
    CommandReader reader_;
    Noise noise_;
    LinePacer pacer_;
    std::deque<std::vector<uint8_t>> queue_;  // frames to send, front partly written
    size_t front_written_ = 0;
    bool client_ = false;
    double next_trace_attempt_ = 0;
    double epoch_ = 0;
};

}  // namespace qdr615sim
