// Makes the small fixture recording tests/fixtures/small.qdrec from the scope's
// own frame layouts: settings, sample frames of each channel set, an echo, a
// lost and regained link and a note. Everything is fixed, so it remakes the
// same bytes: qdrec-make-fixture PATH.
#include <cstdio>

#include "qdr615control/recording_file.h"
#include "test_support/scope_frames.h"

using namespace qdr615control::recording;
using test_support::Bytes;

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qdrec-make-fixture PATH\n");
        return 2;
    }
    // Timebase 12, 1 V/div on both, both channels on, normal trigger on channel 1.
    const Bytes settings =
        test_support::settings_frame({{3, 6}, {4, 7}, {9, 12}, {10, 0x0C}, {16, 128}, {19, 1}});
    Header header;
    header.start_utc_ns = 1797541200123456789;  // 2026-12-17T21:00:00.123456789Z
    header.program = "Qdr615";
    header.program_version = "1.4.2";
    header.port = "COM1";
    header.settings = settings;

    const auto ramp = [](int channel, int i) -> std::array<uint8_t, 3> {
        const auto v = static_cast<uint8_t>(channel == 1 ? i : 255 - i);
        return {v, static_cast<uint8_t>(v / 2), static_cast<uint8_t>(v / 2 + 64)};
    };
    const Bytes both = test_support::sample_frame(test_support::channel_flags(true, true), ramp);
    const Bytes one = test_support::sample_frame(test_support::channel_flags(true, false));
    const Bytes two = test_support::sample_frame(test_support::channel_flags(false, true));
    const Bytes none = test_support::sample_frame(test_support::channel_flags(false, false));
    const Bytes echo = test_support::command_bytes(0x23, 13);  // timebase set to 13
    const std::string note = "probe moved to TP3";

    std::string error;
    auto writer = RecordingWriter::create_file(argv[1], header, error);
    if (!writer) {
        std::fprintf(stderr, "qdrec-make-fixture: %s\n", error.c_str());
        return 1;
    }
    const uint64_t ms = 1000000;
    const auto bytes = [](const std::string &s) {
        return std::span(reinterpret_cast<const uint8_t *>(s.data()), s.size());
    };
    const std::pair<uint64_t, std::pair<Kind, std::span<const uint8_t>>> events[] = {
        {0, {Kind::settings_frame, settings}},   {27 * ms, {Kind::sample_frame, both}},
        {54 * ms, {Kind::sample_frame, one}},    {61 * ms, {Kind::echo_frame, echo}},
        {81 * ms, {Kind::sample_frame, two}},    {900 * ms, {Kind::link_lost, {}}},
        {2400 * ms, {Kind::link_back, {}}},      {2401 * ms, {Kind::note, bytes(note)}},
        {2430 * ms, {Kind::sample_frame, none}}, {2457 * ms, {Kind::sample_frame, both}},
    };
    for (const auto &[time, event] : events) {
        error = writer->append(time, event.first, event.second);
        if (!error.empty()) {
            std::fprintf(stderr, "qdrec-make-fixture: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
