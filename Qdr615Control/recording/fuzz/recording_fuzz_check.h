// What must hold for any bytes read as a recording. Shared by the fuzz target
// and the corpus replay in recording_file_test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qdr615control/recording_file.h"

namespace qdr615control::recording::fuzz_check {

struct RunResult {
    const char *fault = nullptr;
    size_t records = 0;
};

inline RunResult run(const uint8_t *data, size_t size) {
    RunResult result;
    std::string error;
    auto reader = RecordingReader::open(memory_source({data, data + size}), error);
    if (!reader) {
        if (error.empty())
            result.fault = "refused without words";
        return result;
    }
    // Reading in order first, then counting: both must agree on where it ends.
    Record r;
    size_t cursor = 0;
    uint64_t last_time = 0;
    size_t known = 0;
    while (reader->next(cursor, r)) {
        if (!payload_fits_kind(r.kind, r.payload) || !is_known_kind(r.kind))
            result.fault = "a record read has a payload its kind cannot carry";
        if (r.time_ns < last_time)
            result.fault = "time went back";
        last_time = r.time_ns;
        ++known;
    }
    const size_t count = reader->record_count();
    if (cursor != count)
        result.fault = "reading in order stopped before the counted records' end";
    if (known > count)
        result.fault = "more records read than counted";
    if (reader->readable_end() > size || reader->readable_end() < reader->header_length())
        result.fault = "readable end outside the file";
    if ((reader->readable_end() == size) != (reader->tail_status() == Status::whole))
        result.fault = "tail says whole but bytes are left, or the reverse";
    // Every record read again must be whole now: the count has shrunk past any damage.
    for (size_t i = 0; i < count; ++i) {
        const ReadStatus s = reader->read(i, r);
        if (s != ReadStatus::record && s != ReadStatus::unknown_kind)
            result.fault = "a counted record does not read";
    }
    if (reader->record_count() != count)
        result.fault = "the count changed after every record read whole";
    const uint64_t probe = size >= 8 ? static_cast<uint64_t>(data[size - 1]) << 20 : 0;
    const size_t at = reader->seek_time(probe);
    if (at > count || (at < count && reader->time_of(at) < probe) ||
        (at > 0 && reader->time_of(at - 1) >= probe))
        result.fault = "seek by time landed on the wrong record";
    // The search without the index lands inside the file, on a record or the end.
    const uint64_t located = reader->locate_time(probe);
    uint64_t next = 0;
    if (located > size || located < reader->header_length())
        result.fault = "locate_time outside the file";
    const ReadStatus at_located = reader->read_at(located, r, next);
    if ((at_located == ReadStatus::record || at_located == ReadStatus::unknown_kind) &&
        (r.time_ns < probe || next <= located || next > size))
        result.fault = "locate_time landed on an earlier record";
    result.records = count;
    return result;
}

}  // namespace qdr615control::recording::fuzz_check
