// One whole OnDraw of the scope screen at 512 x 256: off-screen surface,
// gradient background, grid, both traces and the copy to the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <numbers>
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

void BM_OnDrawWholeScreen(benchmark::State &state) {
    PaintedCtrl control;
    std::vector<gdi::Pixel> window(512 * 256);
    gdi::Surface surface(window.data(), 512, 256, 512);
    const gdi::Rect bounds{0, 0, 512, 256};
    for (auto _ : state) {
        control.OnDraw(&surface, bounds, bounds);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OnDrawWholeScreen)->Unit(benchmark::kMicrosecond);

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

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);  // the control's window needs one
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
