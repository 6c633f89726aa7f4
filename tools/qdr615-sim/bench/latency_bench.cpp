// Time from the last byte of a sample frame leaving the simulator to the
// library's WM_SCOPE_SAMPLES, with the simulator unpaced and paced, and the
// reader thread's CPU use while frames stream at line rate, and the rate the
// simulator actually put on the line (bytes and sample frames per second, by
// its own log; paced, 57600 baud 8N1 carries 5760 bytes/s).
//
// The simulator's --log stamps each sent frame with the monotonic clock when
// its last byte has been written; the window here stamps each notification
// with the same clock. Frames are paired by order, checked by the first
// sample of channel 1, which both sides see.
//
// Usage: qdr615_sim_latency_bench [paced seconds (30)] [unpaced seconds (5)]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qdr615core.h"
#include "test_support/clocks.h"
#include "test_support/private_home.h"
#include "test_support/simulator_log.h"
#include "test_support/simulator_process.h"

namespace {

using test_support::process_cpu_seconds;
using test_support::thread_cpu_seconds;

struct Event {
    double time;
    int first_sample;
};

// Records each sample notification and the reader thread's CPU time.
struct BenchWindow {
    msg_window window{&BenchWindow::send};
    std::mutex mutex;
    std::vector<Event> samples;
    double reader_cpu = 0;

    static intptr_t send(msg_window *w, uint32_t msg, uintptr_t wparam, intptr_t) {
        const double now = test_support::monotonic_seconds();
        if (msg != WM_SCOPE_SAMPLES)
            return 0;
        auto *self = reinterpret_cast<BenchWindow *>(w);
        const auto *device = reinterpret_cast<const scope_device *>(wparam);
        std::lock_guard lock(self->mutex);
        self->samples.push_back({now, device->channel[0].samples[0]});
        self->reader_cpu = thread_cpu_seconds();
        return 0;
    }
};

// "<stamp> sent 0F 31 0C 00 00 7F ... TX_COMMAND_READ_SAMPLE_BUFFER 1543 bytes"
std::vector<Event> sent_sample_frames(const std::string &log_path) {
    std::vector<Event> out;
    std::ifstream in(log_path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        double stamp = 0;
        std::string dir, b0, b1, b2, b3, b4, b5;
        s >> stamp >> dir >> b0 >> b1 >> b2 >> b3 >> b4 >> b5;
        if (dir == "sent" && b1 == "31")
            out.push_back({stamp, std::stoi(b5, nullptr, 16)});
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

struct Result {
    size_t frames = 0;
    double median_ms = 0, p99_ms = 0, max_ms = 0;
    double reader_cpu_percent = 0, process_cpu_percent = 0;
    double line_bytes_per_second = 0, sample_frames_per_second = 0;
    bool paired = false;
};

// Bytes and sample frames per second between the first and the last frame
// the simulator logged as sent.
void line_rate(const std::string &log_path, Result &r) {
    std::vector<test_support::LoggedFrame> sent;
    for (const auto &f : test_support::read_frame_log(log_path))
        if (f.direction == "sent")
            sent.push_back(f);
    if (sent.size() < 2)
        return;
    const double span = sent.back().stamp - sent.front().stamp;
    size_t bytes = 0, samples = 0;
    for (size_t i = 1; i < sent.size(); ++i) {
        bytes += sent[i].length;
        samples += sent[i].head.size() > 1 && sent[i].head[1] == 0x31;
    }
    if (span > 0) {
        r.line_bytes_per_second = static_cast<double>(bytes) / span;
        r.sample_frames_per_second = static_cast<double>(samples) / span;
    }
}

Result run(bool paced, double seconds) {
    test_support::PrivateHome home;
    const std::string log_path = (home.root() / "frames.log").string();
    std::vector<std::string> args = {"--port", "COM1", "--seed", "1", "--log", log_path};
    if (!paced)
        args.push_back("--unpaced");
    test_support::SimulatorProcess sim(QDR615_SIM_PATH, args);
    Result r;
    if (!sim.ready()) {
        std::fprintf(stderr, "simulator did not start: %s\n", sim.first_line().c_str());
        return r;
    }
    scope_device device{};
    BenchWindow window;
    qdr615_init(&device);
    if (qdr615_connect(&device, "COM1", &window.window) != 1) {
        std::fprintf(stderr, "cannot connect to COM1\n");
        qdr615_shutdown(&device);
        return r;
    }
    // Settle for a second, then measure over the window.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double cpu0, wall0, proc0;
    {
        std::lock_guard lock(window.mutex);
        cpu0 = window.reader_cpu;
        wall0 =
            window.samples.empty() ? test_support::monotonic_seconds() : window.samples.back().time;
        proc0 = process_cpu_seconds();
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double cpu1, wall1, proc1;
    {
        std::lock_guard lock(window.mutex);
        cpu1 = window.reader_cpu;
        wall1 = window.samples.back().time;
        proc1 = process_cpu_seconds();
    }
    qdr615_disconnect(&device);
    qdr615_shutdown(&device);
    sim.stop(SIGTERM);

    const std::vector<Event> sent = sent_sample_frames(log_path);
    const std::vector<Event> &got = window.samples;
    // Pair the i-th notification with the i-th frame sent; the first sample
    // of channel 1 must agree all along, else the pairing is off.
    const size_t n = std::min(sent.size(), got.size());
    size_t agree = 0;
    std::vector<double> latency;
    for (size_t i = 0; i < n; ++i) {
        agree += sent[i].first_sample == got[i].first_sample;
        latency.push_back((got[i].time - sent[i].time) * 1e3);
    }
    r.frames = n;
    r.paired = n > 0 && agree == n;
    if (!latency.empty()) {
        r.median_ms = percentile(latency, 0.5);
        r.p99_ms = percentile(latency, 0.99);
        r.max_ms = *std::max_element(latency.begin(), latency.end());
    }
    line_rate(log_path, r);
    r.reader_cpu_percent = 100.0 * (cpu1 - cpu0) / (wall1 - wall0);
    r.process_cpu_percent = 100.0 * (proc1 - proc0) / (wall1 - wall0);
    return r;
}

}  // namespace

int main(int argc, char **argv) {
    const double paced_seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    const double unpaced_seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    std::printf("sample frame: last byte written by the simulator -> WM_SCOPE_SAMPLES\n");
    std::printf("%-8s %7s %10s %8s %8s %12s %13s %7s %10s %9s\n", "mode", "frames", "median ms",
                "p99 ms", "max ms", "reader CPU %", "process CPU %", "paired", "line B/s",
                "frames/s");
    bool ok = true;
    for (const bool paced : {false, true}) {
        const Result r = run(paced, paced ? paced_seconds : unpaced_seconds);
        std::printf("%-8s %7zu %10.3f %8.3f %8.3f %12.3f %13.3f %7s %10.1f %9.3f\n",
                    paced ? "paced" : "unpaced", r.frames, r.median_ms, r.p99_ms, r.max_ms,
                    r.reader_cpu_percent, r.process_cpu_percent, r.paired ? "yes" : "NO",
                    r.line_bytes_per_second, r.sample_frames_per_second);
        ok = ok && r.paired && r.frames > 0;
    }
    std::printf("CPU %% = CPU time / wall time over the measuring window (100 = one core).\n");
    std::printf(
        "line B/s, frames/s: from the simulator's log, first to last frame sent; paced\n"
        "expects 5760 B/s and 5760/1543 = 3.733 sample frames/s with both channels on.\n");
    return ok ? 0 : 1;
}
