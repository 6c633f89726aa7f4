// What recording costs and what playback waits for: records encoded per
// second for a sample frame, appends to a file per second, and on a large
// synthetic recording the time to open it and read its first frame, to seek
// to a random time and read that frame without the index (locate_time), to
// walk the index on the first indexed seek, and to seek once indexed.
// The recording is made once in the temporary folder, QDREC_BENCH_MB big
// (default 64; 1024 for the 1 GB figure), and removed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "qdr615control/recording_file.h"
#include "test_support/scope_frames.h"

namespace {

using namespace qdr615control::recording;

const test_support::Bytes &dual_frame() {
    static const test_support::Bytes frame = test_support::sample_frame(0x0C);
    return frame;
}

constexpr uint64_t kFramePeriodNs = 1000000000 / 37;  // a frame every 27 ms, as on the line

struct BigRecording {
    std::filesystem::path path;
    size_t records = 0;
    BigRecording() {
        const char *mb = std::getenv("QDREC_BENCH_MB");
        const uint64_t bytes = uint64_t(mb ? std::atoi(mb) : 64) << 20;
        path = std::filesystem::temp_directory_path() /
               ("qdrec-bench-" + std::to_string(bytes >> 20) + "mb.qdrec");
        Header h;
        h.program = "recording_bench";
        h.settings = test_support::settings_frame();
        std::string error;
        auto writer = RecordingWriter::create_file(path, h, error);
        if (!writer) {
            std::fprintf(stderr, "recording_bench: %s\n", error.c_str());
            std::exit(1);
        }
        while (writer->bytes_written() < bytes) {
            if (!writer->append(records * kFramePeriodNs, Kind::sample_frame, dual_frame()).empty())
                std::exit(1);
            ++records;
        }
    }
    ~BigRecording() { std::filesystem::remove(path); }
};

BigRecording &big() {
    static BigRecording recording;
    return recording;
}

std::unique_ptr<RecordingReader> open_big() {
    std::string error;
    auto reader = RecordingReader::open_file(big().path, error);
    if (!reader) {
        std::fprintf(stderr, "recording_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return reader;
}

void BM_EncodeSampleRecord(benchmark::State &state) {
    std::vector<uint8_t> out(record_length(dual_frame().size()));
    uint64_t t = 0;
    for (auto _ : state) {
        encode_record(t += kFramePeriodNs, 2, dual_frame(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_EncodeSampleRecord);

void BM_AppendSampleRecordToFile(benchmark::State &state) {
    const auto path = std::filesystem::temp_directory_path() / "qdrec-bench-append.qdrec";
    std::string error;
    auto writer = RecordingWriter::create_file(path, Header{}, error);
    uint64_t t = 0;
    for (auto _ : state) {
        if (!writer->append(t += kFramePeriodNs, Kind::sample_frame, dual_frame()).empty()) {
            state.SkipWithError("append failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    writer.reset();
    std::filesystem::remove(path);
}
BENCHMARK(BM_AppendSampleRecordToFile);

void BM_OpenAndReadFirstFrame(benchmark::State &state) {
    big();
    Record r;
    for (auto _ : state) {
        auto reader = open_big();
        if (reader->read(0, r) != ReadStatus::record)
            state.SkipWithError("no first frame");
    }
    state.counters["file_MB"] = double(std::filesystem::file_size(big().path) >> 20);
}
BENCHMARK(BM_OpenAndReadFirstFrame)->Unit(benchmark::kMillisecond);

// The first seek of a freshly opened recording walks the whole index.
void BM_OpenAndFirstSeek(benchmark::State &state) {
    std::mt19937_64 random(1);
    Record r;
    for (auto _ : state) {
        auto reader = open_big();
        const size_t i = reader->seek_time(random() % (big().records * kFramePeriodNs));
        if (reader->read(i, r) != ReadStatus::record)
            state.SkipWithError("seek found no frame");
    }
    state.counters["records"] = double(big().records);
}
BENCHMARK(BM_OpenAndFirstSeek)->Unit(benchmark::kMillisecond);

// A freshly opened recording's seek without the index: a binary search over
// byte offsets, then the frame found read.
void BM_OpenAndLocate(benchmark::State &state) {
    std::mt19937_64 random(3);
    Record r;
    for (auto _ : state) {
        auto reader = open_big();
        uint64_t next = 0;
        const uint64_t at = reader->locate_time(random() % (big().records * kFramePeriodNs));
        if (reader->read_at(at, r, next) != ReadStatus::record)
            state.SkipWithError("locate found no frame");
    }
}
BENCHMARK(BM_OpenAndLocate)->Unit(benchmark::kMillisecond);

// Later seeks: a search of the index and one record read.
void BM_SeekIndexed(benchmark::State &state) {
    auto reader = open_big();
    reader->record_count();
    std::mt19937_64 random(2);
    Record r;
    for (auto _ : state) {
        const size_t i = reader->seek_time(random() % (big().records * kFramePeriodNs));
        if (reader->read(i, r) != ReadStatus::record)
            state.SkipWithError("seek found no frame");
    }
}
BENCHMARK(BM_SeekIndexed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
