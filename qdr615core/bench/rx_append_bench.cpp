// Throughput of rx_append over a stream like the scope's: sample frames with
// both channels, now and then a settings frame, an echo and a few bytes of
// garbage, in chunks of at most 512 bytes, to a window that does nothing.
// Every operator new is counted, to show how many allocations a frame costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "protocol.h"
#include "qdr615core.h"
#include "rx_stream.h"

using namespace qdr615;  // the library's internals under test

namespace {

uint64_t g_allocations = 0;  // the benchmark runs on one thread

}  // namespace

// GCC takes the free below for a mismatch with the new that this very file replaces.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void *operator new(std::size_t size) {
    ++g_allocations;
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Bytes = std::vector<uint8_t>;

uint8_t checksum(const Bytes &f) {
    uint8_t sum = 0;
    for (uint8_t b : f)
        sum = static_cast<uint8_t>(sum + b);
    return static_cast<uint8_t>(0u - sum);
}

void finish(Bytes &f) {
    f.push_back(checksum(f));
    f.push_back(0x04);
}

Bytes sample_frame(uint32_t seed) {
    Bytes f{0x0F, 0x31, 0x0C, 0x00, 0x00};
    for (uint32_t i = 0; i < 256; ++i) {
        for (uint32_t ch = 0; ch < 2; ++ch) {
            // A wandering trace; values may be 0x0F, as real ones are.
            const auto v = static_cast<uint8_t>(128 + ((i * (3 + ch) + seed * 5) % 97) - 48);
            f.insert(f.end(), {v, static_cast<uint8_t>(v - 3), static_cast<uint8_t>(v + 3)});
        }
    }
    finish(f);
    return f;
}

Bytes settings_frame(uint32_t seed) {
    Bytes f(27, 0x00);
    f[0] = 0x0F;
    f[1] = 0x2F;
    f[9] = static_cast<uint8_t>(seed);
    f[10] = 0x0C;
    finish(f);
    return f;
}

Bytes echo_frame(uint8_t code, uint8_t value) {
    Bytes f{0x0F, code, value, 0x00};
    finish(f);
    return f;
}

struct Stream {
    Bytes bytes;
    std::vector<uint32_t> chunk_lengths;  // each at most kReaderChunk
    uint64_t frames = 0;
};

// One stretch of the scope's stream: `samples` sample frames; every 10th is
// followed by a settings frame, every 25th by an echo, every 50th by garbage.
Stream make_stream(uint32_t samples, bool extras) {
    Stream s;
    auto add = [&s](const Bytes &f) { s.bytes.insert(s.bytes.end(), f.begin(), f.end()); };
    for (uint32_t k = 0; k < samples; ++k) {
        add(sample_frame(k));
        ++s.frames;
        if (!extras)
            continue;
        if (k % 10 == 9)
            add(settings_frame(k)), ++s.frames;
        if (k % 25 == 24)
            add(echo_frame(TX_COMMAND_SET_TIMEBASE, static_cast<uint8_t>(k))), ++s.frames;
        if (k % 50 == 49)
            add(Bytes{0x55, 0xAA, 0x0F, 0x7E, 0x00, 0x13, 0x37});
    }
    // Mostly full reads, now and then a shorter one.
    constexpr uint32_t full = kReaderChunk;
    const uint32_t pattern[] = {full, full, full, 300, full, full, 64, full, 1, full};
    for (size_t at = 0, i = 0; at < s.bytes.size(); ++i) {
        const uint32_t n = std::min<uint32_t>(pattern[i % std::size(pattern)],
                                              static_cast<uint32_t>(s.bytes.size() - at));
        s.chunk_lengths.push_back(n);
        at += n;
    }
    return s;
}

intptr_t ignore_message(msg_window *, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

// extras (range 0): 1 = with settings, echoes and garbage, 0 = sample frames only.
// stop (range 1): 1 = the live stop event of a connected record, looked at
// before every frame; 0 = no stop event, to show the parsing alone.
void BM_RxAppend(benchmark::State &state) {
    const Stream stream = make_stream(200, state.range(0) != 0);
    msg_window window{&ignore_message};
    scope_device device{};
    if (qdr615_init(&device) == 0) {
        state.SkipWithError("qdr615_init failed");
        return;
    }
    const qdr615_handle stop_event = device.stop_event;
    if (state.range(1) == 0)
        device.stop_event = QDR615_INVALID_HANDLE;
    device.notify_window = &window;

    const uint64_t allocations_before = g_allocations;
    for (auto _ : state) {
        const uint8_t *at = stream.bytes.data();
        for (uint32_t n : stream.chunk_lengths) {
            rx_append(&device, at, n);
            at += n;
        }
        benchmark::DoNotOptimize(device.channel[1].samples[255]);
    }
    const uint64_t allocations = g_allocations - allocations_before;
    const auto frames = static_cast<double>(stream.frames * state.iterations());

    state.SetBytesProcessed(static_cast<int64_t>(stream.bytes.size() * state.iterations()));
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
    device.stop_event = stop_event;
    qdr615_shutdown(&device);
}
BENCHMARK(BM_RxAppend)->ArgNames({"extras", "stop"})->ArgsProduct({{1, 0}, {1, 0}});

}  // namespace
