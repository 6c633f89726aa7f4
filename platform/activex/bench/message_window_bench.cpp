// The round trip of one synchronous message through the control's window
// handle, as the reader thread makes it for every frame: sent, handler entered
// on the GUI thread, sender resumed. The handler does nothing, so only the
// hand-over is measured; the two halves are reported as counters.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>

#include "activex/message_window.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// A GUI thread of its own with an event loop, owning an open message window
// whose handler notes when it was entered.
class GuiThread {
public:
    GuiThread() {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                window_ =
                    std::make_unique<activex::MessageWindow>([this](uint32_t, uintptr_t, intptr_t) {
                        entered_ns_.store(NowNs(), std::memory_order_relaxed);
                        return intptr_t{1};
                    });
                window_->Open();
            },
            Qt::BlockingQueuedConnection);
    }
    ~GuiThread() {
        QMetaObject::invokeMethod(
            &context_, [this] { window_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    msg_window *handle() { return window_->handle(); }
    int64_t entered_ns() const { return entered_ns_.load(std::memory_order_relaxed); }

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<activex::MessageWindow> window_;
    std::atomic<int64_t> entered_ns_{0};
};

void BM_SendRoundTrip(benchmark::State &state) {
    GuiThread gui;
    msg_window *handle = gui.handle();
    double to_handler_ns = 0;
    double back_ns = 0;
    for (auto _ : state) {
        const int64_t sent = NowNs();
        benchmark::DoNotOptimize(handle->send(handle, 0x401, 0, 0));
        const int64_t resumed = NowNs();
        const int64_t entered = gui.entered_ns();
        to_handler_ns += static_cast<double>(entered - sent);
        back_ns += static_cast<double>(resumed - entered);
    }
    state.counters["to_handler_us"] =
        benchmark::Counter(to_handler_ns * 1e-3, benchmark::Counter::kAvgIterations);
    state.counters["back_us"] =
        benchmark::Counter(back_ns * 1e-3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SendRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);  // the GUI thread's socket notifier needs one
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
