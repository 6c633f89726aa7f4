// qdr615-sim: a simulated scope on a pseudo-terminal, registered as a COM name.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "options.h"
#include "port_link.h"
#include "simulator.h"

namespace {

// Self-pipe for stop signals. The handler writes a byte to end [1], and the read end [0] is handed
// to Simulator::run, so a signal reaches the main loop as readable data instead of interrupting
// arbitrary code. Both ends stay -1 until install_stop_signals succeeds.
int g_stop_pipe[2] = {-1, -1};

extern "C" void on_stop_signal(int) {
    // The handler does only async-signal-safe work. errno is saved and restored because write may
    // change it under code that is about to read errno. The pipe is non-blocking, so a full pipe
    // drops the byte instead of blocking the handler, and the bytes already waiting still report
    // the stop.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stop_pipe[1], &byte, 1);
    errno = saved;
}

bool install_stop_signals() {
    // O_NONBLOCK on both ends keeps the handler from ever blocking, and O_CLOEXEC keeps the pipe
    // out of any child process.
    if (::pipe2(g_stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // SIGINT, SIGTERM and SIGHUP all stop the program through the pipe. SIGPIPE is ignored, so a
    // write with no reader fails with EPIPE instead of killing the process, which would skip the
    // registration's cleanup of the link.
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        if (::sigaction(sig, &action, nullptr) != 0)
            return false;
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Mixes nanoseconds, seconds shifted 20 bits up and the process id, so runs started in the same
// second, or by two processes at once, still get different seeds.
uint64_t fresh_seed() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<uint64_t>(t.tv_nsec) ^ (static_cast<uint64_t>(t.tv_sec) << 20) ^
           static_cast<uint64_t>(::getpid());
}

}  // namespace

int main(int argc, char **argv) {
    using namespace qdr615sim;
    // Past a file-size limit a write fails like any other instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
    // Skips argv[0]. The views point into argv, which lives for the whole program.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedOptions parsed = parse_options(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "qdr615-sim: %s\n", parsed.error.c_str());
        return 2;
    }
    const Options &options = parsed.options;
    if (options.help) {
        std::fputs(help_text().c_str(), stdout);
        return 0;
    }
    if (!install_stop_signals()) {
        std::fprintf(stderr, "qdr615-sim: cannot set up signals: %s\n", std::strerror(errno));
        return 1;
    }

    // The log is opened before the terminal and link are claimed, so a refused log ends the start
    // with status 2 and leaves no link behind.
    FrameLog log;
    log.set_all_bytes(options.log_all_bytes);
    if (options.log_path && !log.open(*options.log_path)) {
        std::fprintf(stderr, "qdr615-sim: cannot use log %s: %s\n", options.log_path->c_str(),
                     std::strerror(errno));
        return 2;
    }
    // An explicit --link wins. Otherwise the COM number's path under the user's configuration
    // folder is used, which may be unavailable.
    const std::optional<std::string> link_path =
        options.link ? options.link : com_link_path(options.com_number);
    if (!link_path) {
        std::fprintf(stderr,
                     "qdr615-sim: no folder for the COM%d link: neither XDG_CONFIG_HOME nor HOME "
                     "names an absolute folder and the user has no home; give --link PATH\n",
                     options.com_number);
        return 1;
    }
    auto terminal = open_pseudo_terminal();
    if (!terminal) {
        std::fprintf(stderr, "qdr615-sim: cannot open a pseudo-terminal: %s\n",
                     std::strerror(errno));
        return 1;
    }
    std::string error;
    auto registration = LinkRegistration::claim(*link_path, terminal->slave_path, error);
    if (!registration) {
        ::close(terminal->master);
        std::fprintf(stderr, "qdr615-sim: %s\n", error.c_str());
        return 1;
    }

    SimulatorConfig config;
    config.paced = options.paced;
    // An explicit --seed gives repeatable noise; otherwise every run differs.
    config.seed = options.seed ? *options.seed : fresh_seed();
    for (size_t c = 0; c < 2; ++c)
        config.signals[c].shape = options.waves[c];

    if (options.link) {
        std::printf("qdr615-sim: scope on %s, link %s\n", terminal->slave_path.c_str(),
                    link_path->c_str());
    } else {
        std::printf("qdr615-sim: scope on %s, registered as COM%d (link %s)\n",
                    terminal->slave_path.c_str(), options.com_number, link_path->c_str());
    }
    std::fflush(stdout);

    // registration is declared before simulator, so it is destroyed after it and stays valid for
    // the callback that captures it by reference. Its destructor removes the link when main
    // returns.
    Simulator simulator(std::move(*terminal), config, log);
    // A client that died holding the terminal exclusively can leave it barred
    // to normal users; the simulator then moves to a fresh one.
    simulator.on_terminal_replaced([&registration](const std::string &path) {
        std::string why;
        if (!registration->retarget(path, why)) {
            std::fprintf(stderr, "qdr615-sim: %s\n", why.c_str());
            return false;
        }
        std::printf("qdr615-sim: scope now on %s (the last client left it locked)\n", path.c_str());
        std::fflush(stdout);
        return true;
    });
    // Exit status 0 when run reports success and 1 otherwise. Returning normally, rather than
    // exiting, lets the registration's destructor run.
    const bool ok = simulator.run(g_stop_pipe[0]);
    return ok ? 0 : 1;
}
