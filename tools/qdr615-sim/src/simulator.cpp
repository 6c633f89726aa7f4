#include "simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "command_handler.h"

namespace qdr615sim {
namespace {

// With no trace due (hold, normal or once without a trigger), look again
// after this long: settings may have changed or time moved the signal on.
constexpr double kRetryTrace = 0.020;
// How often a missing client is looked for: a master without a slave open
// reports a hang-up at once, so it cannot be waited on.
constexpr double kClientPoll = 0.005;
// How often an idle simulator makes sure its terminal is open to the next
// client.
constexpr double kTerminalCheck = 0.100;

double monotonic_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

timespec to_timespec(double seconds) {
    if (seconds < 0)
        seconds = 0;
    timespec t{};
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    return t;
}

// No client holds the device open.
bool master_hung_up(int master) {
    pollfd probe{master, 0, 0};
    return ::poll(&probe, 1, 0) == 1 && (probe.revents & POLLHUP) != 0;
}

}  // namespace

Simulator::Simulator(PseudoTerminal terminal, SimulatorConfig config, FrameLog &log)
    : terminal_(std::move(terminal)),
      config_(config),
      log_(log),
      noise_(config.seed),
      epoch_(monotonic_seconds()) {}

Simulator::~Simulator() {
    if (terminal_.master >= 0)
        ::close(terminal_.master);
}

double Simulator::now() const {
    return monotonic_seconds() - epoch_;
}

void Simulator::release_terminal() {
    // Bytes written to the master wait in the slave's input queue even after
    // the client closed it: drop them (they were meant for the gone client).
    // A client that vanished without clearing its exclusive flag leaves it on
    // the slave while the master is open; clear it so the next one gets in.
    const int fd = ::open(terminal_.slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::ioctl(fd, TIOCNXCL);
        ::tcflush(fd, TCIFLUSH);
        ::close(fd);
        return;
    }
    // Refused by that flag (only root may pass it) while no client is there:
    // only a fresh pseudo-terminal lets a normal user in again.
    if (errno == EBUSY && master_hung_up(terminal_.master))
        replace_terminal();
}

void Simulator::replace_terminal() {
    if (!publish_)
        return;
    auto fresh = open_pseudo_terminal();
    if (!fresh) {
        std::fprintf(stderr, "qdr615-sim: cannot open a new pseudo-terminal: %s\n",
                     std::strerror(errno));
        return;
    }
    if (!publish_(fresh->slave_path)) {
        ::close(fresh->master);
        return;
    }
    ::close(terminal_.master);
    terminal_ = std::move(*fresh);
}

void Simulator::client_gone() {
    client_ = false;
    queue_.clear();
    front_written_ = 0;
    reader_.clear();
    pacer_.reset();
    release_terminal();
}

size_t Simulator::read_commands(bool *gone) {
    uint8_t buf[512];
    size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(terminal_.master, buf, sizeof buf);
        if (n > 0) {
            reader_.feed(std::span<const uint8_t>(buf, static_cast<size_t>(n)));
            total += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EIO or end: the last client closed the device (after all it wrote).
        *gone = !(n < 0 && errno == EAGAIN);
        return total;
    }
}

void Simulator::answer_commands() {
    while (auto item = reader_.next()) {
        if (!item->valid) {
            log_.line(frame_log_text("drop", item->bytes, item->reason));
            continue;
        }
        log_.line(frame_log_text("recv", item->bytes));
        CommandFrame frame{};
        std::copy(item->bytes.begin(), item->bytes.end(), frame.begin());
        CommandOutcome outcome = apply_command(state_, frame);
        if (outcome.rearm_once)
            acquisition_.rearm();
        if (!outcome.reply.empty())
            queue_.push_back(std::move(outcome.reply));
        // A changed setting may make a trace due at once.
        next_trace_attempt_ = 0;
    }
}

void Simulator::queue_sample_frame(double now_s) {
    if (!queue_.empty() || now_s < next_trace_attempt_)
        return;
    const auto start = acquisition_.next_trace(state_, config_.signals, now_s);
    if (!start) {
        next_trace_attempt_ = now_s + kRetryTrace;
        return;
    }
    queue_.push_back(sample_frame(state_, config_.signals, *start, noise_));
}

bool Simulator::write_output(double now_s) {
    while (!queue_.empty()) {
        const std::vector<uint8_t> &front = queue_.front();
        size_t count = front.size() - front_written_;
        if (config_.paced) {
            count = std::min(count, pacer_.allowance(now_s));
            if (count == 0)
                return true;
        }
        const ssize_t n = ::write(terminal_.master, front.data() + front_written_, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
                return true;
            if (errno == EIO) {
                bool gone = true;
                read_commands(&gone);  // what it wrote before it went still counts
                answer_commands();
                client_gone();
                return true;
            }
            std::fprintf(stderr, "qdr615-sim: write: %s\n", std::strerror(errno));
            return false;
        }
        front_written_ += static_cast<size_t>(n);
        if (config_.paced)
            pacer_.wrote(static_cast<size_t>(n), now_s);
        if (front_written_ == front.size()) {
            log_.line(frame_log_text("sent", front, {}, log_.all_bytes()));
            queue_.pop_front();
            front_written_ = 0;
        }
        if (config_.paced)
            return true;  // one small write per wake-up
    }
    return true;
}

double Simulator::next_wakeup(double now_s) const {
    if (!client_)
        return kClientPoll;
    if (!queue_.empty())
        return config_.paced ? std::max(0.0, pacer_.line_free_at() - now_s) : -1;
    return std::max(0.0, next_trace_attempt_ - now_s);
}

bool Simulator::run(int stop_fd) {
    for (;;) {
        double now_s = now();
        const double wait = next_wakeup(now_s);
        pollfd fds[2] = {{stop_fd, POLLIN, 0}, {terminal_.master, 0, 0}};
        if (client_) {
            fds[1].events = POLLIN;
            if (!config_.paced && !queue_.empty())
                fds[1].events |= POLLOUT;
        }
        const timespec timeout = to_timespec(wait);
        const int ready = ::ppoll(fds, client_ ? 2 : 1, wait < 0 ? nullptr : &timeout, nullptr);
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "qdr615-sim: poll: %s\n", std::strerror(errno));
            return false;
        }
        if (fds[0].revents != 0)
            return true;
        bool gone = false;
        if (!client_) {
            // A client may have come, written and gone between two looks:
            // what it wrote still counts, its answers go nowhere.
            const bool hung_up = master_hung_up(terminal_.master);
            const size_t got = read_commands(&gone);
            answer_commands();
            if (hung_up) {
                // A client too quick to be seen may also have left the
                // terminal locked: look now and then, not only after a client.
                if (got > 0 || now_s >= next_terminal_check_) {
                    client_gone();
                    next_terminal_check_ = now_s + kTerminalCheck;
                }
                continue;
            }
            client_ = true;
            next_trace_attempt_ = 0;
        } else {
            // On a hang-up, first take what the client wrote before it went.
            read_commands(&gone);
            answer_commands();
            gone = gone || (fds[1].revents & (POLLHUP | POLLERR)) != 0;
        }
        if (gone) {
            client_gone();  // the last client closed the device
            continue;
        }
        now_s = now();
        queue_sample_frame(now_s);
        if (!write_output(now_s))
            return false;
    }
}

}  // namespace qdr615sim
