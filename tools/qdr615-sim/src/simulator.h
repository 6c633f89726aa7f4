// The simulated scope at work: reads command frames from the pseudo-
// terminal, answers them, and streams sample frames while a client has the
// device open. Single-threaded; all protocol logic lives in the pure parts.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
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

    // Called with the new device path when the simulator had to replace its
    // pseudo-terminal; false refuses the new one (the old one stays). Without
    // it the terminal is never replaced.
    void on_terminal_replaced(std::function<bool(const std::string &)> publish) {
        publish_ = std::move(publish);
    }

private:
    double now() const;
    void client_gone();
    void release_terminal();
    void replace_terminal();
    // Feeds what the client wrote to the command reader; *gone when the
    // device reported that its last client closed it. Returns bytes read.
    size_t read_commands(bool *gone);
    void answer_commands();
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
    double next_terminal_check_ = 0;
    std::function<bool(const std::string &)> publish_;
};

}  // namespace qdr615sim
