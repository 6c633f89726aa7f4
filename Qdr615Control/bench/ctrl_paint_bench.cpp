// One whole OnDraw of the scope screen at 512 x 256 (off-screen surface,
// gradient background, grid, both traces and the copy to the target), on the
// window's own surface, where the picture is composed in place, and on a
// target that is not (a memory surface: the picture is composed in a bitmap
// of its own and copied); beside them the yardstick, one plain copy of a
// 512 x 256 picture. The ratios to that copy, from the same run, come last.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "CQdr615Ctrl.h"

namespace {

// A control showing two full traces, as if connected.
class PaintedCtrl : public CQdr615Ctrl {
public:
    PaintedCtrl() {
        for (int i = 0; i < 256; ++i) {
            device.channel[0].samples[i] =
                static_cast<uint8_t>(128 + 100 * std::sin(i * 2 * std::numbers::pi / 64));
            device.channel[1].samples[i] = static_cast<uint8_t>((i / 32) % 2 ? 200 : 60);
        }
        device.channel[0].enabled = 1;
        device.channel[1].enabled = 1;
        device.connected = 1;
    }
    ~PaintedCtrl() override { device.connected = 0; }  // no link to close
};

const gdi::Rect kBounds{0, 0, 512, 256};

void BM_OnDrawInPlace(benchmark::State &state) {
    PaintedCtrl control;
    std::vector<gdi::Pixel> window(512 * 256);
    gdi::Surface surface(window.data(), 512, 256, 512);
    for (auto _ : state) {
        control.OnDraw(&surface, kBounds, kBounds);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OnDrawInPlace)->Unit(benchmark::kMicrosecond);

// The target is a memory surface (as a host's own drawing surface is): the
// general path, with the final copy.
void BM_OnDrawGeneral(benchmark::State &state) {
    PaintedCtrl control;
    auto target_pixels = gdi::Bitmap::make(512, 256);
    gdi::Surface target;
    target.select(target_pixels.get());
    for (auto _ : state) {
        control.OnDraw(&target, kBounds, kBounds);
        benchmark::DoNotOptimize(target_pixels->row(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OnDrawGeneral)->Unit(benchmark::kMicrosecond);

// The yardstick: one plain copy of a 512 x 256 picture from a memory surface
// to the window, as OnDraw's last step makes it.
void BM_PlainCopy512x256(benchmark::State &state) {
    auto picture = gdi::Bitmap::make(512, 256);
    gdi::Surface memory;
    memory.select(picture.get());
    memory.fill_rect({0, 0, 512, 256}, gdi::Brush(gdi::rgb(1, 2, 3)));
    std::vector<gdi::Pixel> window(512 * 256);
    gdi::Surface surface(window.data(), 512, 256, 512);
    for (auto _ : state) {
        surface.copy_block(0, 0, 512, 256, memory, 0, 0);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopy512x256)->Unit(benchmark::kMicrosecond);

// The console's report, and each benchmark's mean time over its runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                Mean &mean = means_[run.run_name.function_name];
                mean.real += run.GetAdjustedRealTime();
                mean.cpu += run.GetAdjustedCPUTime();
                ++mean.count;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    struct Mean {
        double real = 0;
        double cpu = 0;
        int count = 0;
    };
    // The sums over the runs of a benchmark (count 0: it did not run).
    Mean MeanOf(const std::string &name) const {
        const auto found = means_.find(name);
        return found == means_.end() ? Mean{} : found->second;
    }

private:
    std::map<std::string, Mean> means_;
};

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);  // the control's window needs one
    benchmark::Initialize(&argc, argv);
    // Colours only on a terminal.
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // On a loaded machine the wall time waits for the cores too: both ratios.
    const RatioReporter::Mean copy = reporter.MeanOf("BM_PlainCopy512x256");
    for (const char *name : {"BM_OnDrawInPlace", "BM_OnDrawGeneral"}) {
        const RatioReporter::Mean paint = reporter.MeanOf(name);
        if (copy.count > 0 && paint.count > 0 && copy.real > 0 && copy.cpu > 0) {
            std::printf("%s / BM_PlainCopy512x256: real time %.2f, CPU time %.2f\n", name,
                        (paint.real / paint.count) / (copy.real / copy.count),
                        (paint.cpu / paint.count) / (copy.cpu / copy.count));
        }
    }
    return 0;
}
