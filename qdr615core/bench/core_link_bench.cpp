// Device link figures over a pseudo-terminal: one command frame written and
// traced, one given up on a peer that stopped reading, and received echo
// frames decoded and notified, end to end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "command_frame.h"
#include "protocol.h"
#include "qdr615core.h"
#include "serial_link.h"

using namespace qdr615;  // the library's internals under test

namespace {

// A connected record on a fresh pseudo-terminal.
struct bench_link {
    int master = -1, slave = -1;
    scope_device device{};

    explicit bench_link(msg_window *window) {
        openpty(&master, &slave, nullptr, nullptr, nullptr);
        termios tio;
        tcgetattr(master, &tio);
        cfmakeraw(&tio);
        tcsetattr(master, TCSANOW, &tio);
        qdr615_init(&device);
        qdr615_connect(&device, ttyname(slave), window);
    }
    ~bench_link() {
        qdr615_disconnect(&device);
        qdr615_shutdown(&device);
        close(master);
        close(slave);
    }
    bool ok() const { return device.connected == 1; }
};

void read_exactly(int fd, uint8_t *into, size_t count) {
    while (count > 0) {
        const ssize_t n = read(fd, into, count);
        if (n <= 0)
            return;
        into += n;
        count -= static_cast<size_t>(n);
    }
}

void BM_CommandWrittenAndTraced(benchmark::State &state) {
    bench_link link(nullptr);
    if (!link.ok()) {
        state.SkipWithError("no pseudo-terminal link");
        return;
    }
    command_frame frame;
    int32_t index = 0;
    for (auto _ : state) {
        qdr615_cmd_timebase(link.device.port, index++);
        read_exactly(link.master, frame.data(), frame.size());
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandWrittenAndTraced)->UseRealTime();

// How long the caller's thread is held by a command to a peer that stopped
// reading (its terminal buffer full), once the first command has given up
// after its bounded wait: what a window pays per command while it lasts.
void BM_CommandToAStalledPeer(benchmark::State &state) {
    bench_link link(nullptr);
    if (!link.ok()) {
        state.SkipWithError("no pseudo-terminal link");
        return;
    }
    const command_frame beep = build_command_frame(TX_COMMAND_BEEP, 0, 0);
    for (int i = 0; i < 200000 && write_port(link.device.port, beep.data(), beep.size()) != 0;
         ++i) {
    }
    for (auto _ : state)
        qdr615_cmd_beep(link.device.port);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandToAStalledPeer)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

struct counting_window : msg_window {
    std::atomic<int64_t> settings{0};
    counting_window() : msg_window{&counting_window::on_send} {}
    static intptr_t on_send(msg_window *w, uint32_t msg, uintptr_t, intptr_t) {
        if (msg == WM_SCOPE_SETTINGS)
            static_cast<counting_window *>(w)->settings++;
        return 0;
    }
};

void BM_EchoFramesReceivedAndNotified(benchmark::State &state) {
    counting_window window;
    bench_link link(&window);
    if (!link.ok()) {
        state.SkipWithError("no pseudo-terminal link");
        return;
    }
    const int frames = static_cast<int>(state.range(0));
    std::vector<uint8_t> burst;
    for (int i = 0; i < frames; ++i) {
        const command_frame f =
            build_command_frame(TX_COMMAND_SET_TIMEBASE, static_cast<uint8_t>(i), 0);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    int64_t expected = 0;
    for (auto _ : state) {
        for (size_t done = 0; done < burst.size();) {
            const ssize_t n = write(link.master, burst.data() + done, burst.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        expected += frames;
        while (window.settings.load() < expected)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(burst.size()));
}
BENCHMARK(BM_EchoFramesReceivedAndNotified)->Arg(1)->Arg(100)->UseRealTime();

}  // namespace
