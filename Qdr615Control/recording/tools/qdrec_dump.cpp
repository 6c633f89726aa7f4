// Prints a recording: its header, one line per record and how it ends, in the
// same words as examples/recording/read_recording.py (a test compares them).
#include <cstdio>
#include <string>

#include "qdr615control/recording_file.h"

using namespace qdr615control::recording;

namespace {

// The text of a note with every byte outside printable ASCII as \xHH.
std::string printable(const std::vector<uint8_t> &bytes) {
    std::string text;
    for (const uint8_t b : bytes) {
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            text += static_cast<char>(b);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        }
    }
    return text;
}

// The first four samples of each channel that is on: each sample group holds
// channel 1's (sample, low, high), then channel 2's.
std::string first_samples(const std::vector<uint8_t> &f) {
    const bool on1 = (f[2] & 0x04) != 0;
    const bool on2 = (f[2] & 0x08) != 0;
    const size_t stride = 3u * ((on1 ? 1u : 0u) + (on2 ? 1u : 0u));
    std::string text;
    for (int channel = 1; channel <= 2; ++channel) {
        if (!(channel == 1 ? on1 : on2))
            continue;
        const size_t first = 5 + (channel == 2 && on1 ? 3 : 0);
        text += " ch" + std::to_string(channel) + "=";
        for (size_t i = 0; i < 4; ++i)
            text += (i ? "," : "") + std::to_string(f[first + i * stride]);
    }
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qdrec-dump FILE.qdrec\n");
        return 2;
    }
    std::string error;
    const auto reader = RecordingReader::open_file(argv[1], error);
    if (!reader) {
        std::fprintf(stderr, "qdrec-dump: %s\n", error.c_str());
        return 1;
    }
    const Header &h = reader->header();
    std::printf("format %u.%u\n", h.major, h.minor);
    std::printf("start_utc_ns %lld\n", static_cast<long long>(h.start_utc_ns));
    std::printf("program %s %s\n", h.program.c_str(), h.program_version.c_str());
    std::printf("port %s\n", h.port.c_str());
    std::printf("settings %zu bytes\n", h.settings.size());
    Record r;
    size_t i = 0;
    for (;; ++i) {
        const ReadStatus s = reader->read(i, r);
        if (s == ReadStatus::unknown_kind) {
            std::printf("record %zu t=%llu kind %u skipped\n", i,
                        static_cast<unsigned long long>(r.time_ns), r.kind);
            continue;
        }
        if (s != ReadStatus::record) {
            if (s == ReadStatus::io_error) {
                std::fprintf(stderr, "qdrec-dump: %s\n", reader->error().c_str());
                return 1;
            }
            break;
        }
        std::string detail;
        if (r.kind == static_cast<uint16_t>(Kind::sample_frame))
            detail = first_samples(r.payload);
        else if (r.kind == static_cast<uint16_t>(Kind::note))
            detail = " \"" + printable(r.payload) + "\"";
        std::printf("record %zu t=%llu %s %zu%s\n", i, static_cast<unsigned long long>(r.time_ns),
                    kind_name(r.kind), r.payload.size(), detail.c_str());
    }
    std::printf("end %s records=%zu\n", status_name(reader->tail_status()), i);
    return 0;
}
