// Recording files: the writer's one write per record and its failures, and the
// reader's index, seek and torn-tail rule over every cut and damaged tail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "../fuzz/recording_fuzz_check.h"
#include "qdr615control/recording_file.h"
#include "test_support/scope_frames.h"
#include "test_support/temp_folder.h"

namespace {

using namespace qdr615control::recording;
using test_support::Bytes;

// Keeps what is written in memory; the first write to reach `fail_after`
// bytes is cut there and fails, as a full disk does.
class MemorySink : public ByteSink {
public:
    // Records each write's size in `writes` and keeps the bytes in `bytes`. With fail_after 100
    // and 90 bytes held, a 20-byte write keeps 10 bytes and fails, leaving a torn record behind.
    MemorySink(Bytes &bytes, std::vector<size_t> &writes, size_t fail_after = SIZE_MAX)
        : bytes_(bytes), writes_(writes), fail_after_(fail_after) {}
    std::string write(std::span<const uint8_t> b) override {
        writes_.push_back(b.size());
        const size_t room = fail_after_ > bytes_.size() ? fail_after_ - bytes_.size() : 0;
        bytes_.insert(bytes_.end(), b.begin(), b.begin() + std::min(room, b.size()));
        return room >= b.size() ? std::string() : std::string("No space left on device");
    }
    std::string flush() override { return {}; }

private:
    Bytes &bytes_;
    std::vector<size_t> &writes_;
    size_t fail_after_;
};

struct Event {
    uint64_t time_ns;
    Kind kind;
    Bytes payload;
};

// One record of each kind with non-decreasing times; the gap from 4000 to 9000 lies between
// link_lost and link_back.
std::vector<Event> sample_events() {
    const std::string note = "trigger moved";
    return {
        {0, Kind::settings_frame, test_support::settings_frame({{9, 12}})},
        {1000, Kind::sample_frame, test_support::sample_frame(0x0C)},
        {2000, Kind::echo_frame, test_support::command_bytes(0x23, 13)},
        {3000, Kind::sample_frame, test_support::sample_frame(0x04)},
        {4000, Kind::link_lost, {}},
        {9000, Kind::link_back, {}},
        {9001, Kind::note, Bytes(note.begin(), note.end())},
        {9500, Kind::sample_frame, test_support::sample_frame(0x08)},
    };
}

Header sample_header() {
    Header h;
    h.start_utc_ns = 1797541200000000000;
    h.program = "Qdr615";
    h.program_version = "1.4.2";
    h.port = "COM1";
    h.settings = test_support::settings_frame({{9, 12}});
    return h;
}

// The recording's bytes and where each record ends.
struct Made {
    Bytes bytes;
    size_t header_length = 0;
    std::vector<size_t> record_ends;
};

// header_length is the sink's size right after create; record_ends[i] is the size after record i,
// where that record ends.
Made make_recording(const std::vector<Event> &events) {
    Made m;
    std::vector<size_t> writes;
    std::string error;
    auto writer = RecordingWriter::create(std::make_unique<MemorySink>(m.bytes, writes),
                                          sample_header(), error);
    EXPECT_TRUE(writer) << error;
    m.header_length = m.bytes.size();
    for (const Event &e : events) {
        EXPECT_EQ(writer->append(e.time_ns, e.kind, e.payload), "");
        m.record_ends.push_back(m.bytes.size());
    }
    return m;
}

std::unique_ptr<RecordingReader> open_bytes(const Bytes &bytes, std::string &error) {
    return RecordingReader::open(memory_source(bytes), error);
}

// After `count` records, reading index `count` must give end, so no extra record slips through.
void expect_records(RecordingReader &reader, const std::vector<Event> &events, size_t count,
                    const std::string &where) {
    ASSERT_EQ(reader.record_count(), count) << where;
    Record r;
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(reader.read(i, r), ReadStatus::record) << where << " record " << i;
        EXPECT_EQ(r.time_ns, events[i].time_ns) << where;
        EXPECT_EQ(r.kind, static_cast<uint16_t>(events[i].kind)) << where;
        EXPECT_EQ(r.payload, events[i].payload) << where;
    }
    EXPECT_EQ(reader.read(count, r), ReadStatus::end) << where;
}

TEST(RecordingWriter, EachRecordIsOneWholeWrite) {
    Bytes bytes;
    std::vector<size_t> writes;
    std::string error;
    auto writer = RecordingWriter::create(std::make_unique<MemorySink>(bytes, writes),
                                          sample_header(), error);
    ASSERT_TRUE(writer) << error;
    const auto events = sample_events();
    for (const Event &e : events)
        ASSERT_EQ(writer->append(e.time_ns, e.kind, e.payload), "");
    // The first write is the header; each later write must be exactly one whole record.
    ASSERT_EQ(writes.size(), events.size() + 1);
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(writes[i + 1], record_length(events[i].payload.size())) << i;
    EXPECT_EQ(writer->bytes_written(), bytes.size());
    auto reader = open_bytes(bytes, error);
    ASSERT_TRUE(reader) << error;
    expect_records(*reader, events, events.size(), "whole");
    EXPECT_EQ(reader->tail_status(), Status::whole);
    EXPECT_EQ(reader->header().settings, sample_header().settings);
}

TEST(RecordingWriter, RefusesAPayloadItsKindCannotCarryAndGoesOn) {
    Bytes bytes;
    std::vector<size_t> writes;
    std::string error;
    auto writer = RecordingWriter::create(std::make_unique<MemorySink>(bytes, writes),
                                          sample_header(), error);
    ASSERT_TRUE(writer);
    Bytes cut = test_support::sample_frame(0x0C);
    cut.resize(100);
    EXPECT_NE(writer->append(1, Kind::sample_frame, cut), "");
    EXPECT_NE(writer->append(1, Kind::note, Bytes(kNoteMaxLength + 1, 'x')), "");
    EXPECT_EQ(writer->append(2, Kind::link_lost, {}), "");
    // Neither refused payload reaches the sink, and the link_lost after them still does: the
    // header plus one record.
    EXPECT_EQ(writes.size(), 2u);
}

TEST(RecordingWriter, TimesNeverGoBack) {
    Bytes bytes;
    std::vector<size_t> writes;
    std::string error;
    auto writer = RecordingWriter::create(std::make_unique<MemorySink>(bytes, writes),
                                          sample_header(), error);
    ASSERT_TRUE(writer);
    for (const uint64_t t : {500u, 300u, 700u})
        ASSERT_EQ(writer->append(t, Kind::link_lost, {}), "");
    auto reader = open_bytes(bytes, error);
    ASSERT_TRUE(reader);
    const uint64_t expected[] = {500, 500, 700};
    ASSERT_EQ(reader->record_count(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(reader->time_of(i), expected[i]);
}

TEST(RecordingWriter, FailedWriteLeavesWhatReadsToTheLastWholeRecord) {
    const auto events = sample_events();
    const Made whole = make_recording(events);
    // The disk fills inside each record in turn (and inside the header).
    for (size_t limit = 10; limit < whole.bytes.size(); limit += 97) {
        Bytes bytes;
        std::vector<size_t> writes;
        std::string error;
        auto writer = RecordingWriter::create(std::make_unique<MemorySink>(bytes, writes, limit),
                                              sample_header(), error);
        // A limit inside the header fails the header's one write, so no writer is made.
        if (limit < whole.header_length) {
            EXPECT_FALSE(writer);
            EXPECT_EQ(error, "No space left on device");
            continue;
        }
        ASSERT_TRUE(writer) << limit;
        size_t appended = 0;
        std::string failure;
        for (const Event &e : events) {
            failure = writer->append(e.time_ns, e.kind, e.payload);
            if (!failure.empty())
                break;
            ++appended;
        }
        if (appended < events.size()) {
            EXPECT_EQ(failure, "No space left on device") << limit;
            EXPECT_EQ(writer->failure(), failure);
            EXPECT_EQ(writer->append(1, Kind::link_back, {}), failure) << "refused after";
            EXPECT_EQ(writer->flush(), failure);
        }
        // MemorySink keeps the part of the failed write that fit, so the reader must drop that
        // torn record and return exactly the appended ones.
        auto reader = open_bytes(bytes, error);
        ASSERT_TRUE(reader) << error;
        expect_records(*reader, events, appended, "limit " + std::to_string(limit));
    }
}

TEST(RecordingWriter, FullDiskGivesTheSystemsWords) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    std::string error;
    // The header's unbuffered write to the full device fails at once, and system_words supplies
    // the words.
    auto writer = RecordingWriter::create_file("/dev/full", sample_header(), error);
    EXPECT_FALSE(writer);
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

TEST(RecordingReader, CutAtEveryByteReadsExactlyItsWholeRecords) {
    const auto events = sample_events();
    const Made m = make_recording(events);
    // Cuts the file at every length, from empty to whole.
    for (size_t cut = 0; cut <= m.bytes.size(); ++cut) {
        const Bytes bytes(m.bytes.begin(), m.bytes.begin() + cut);
        std::string error;
        auto reader = open_bytes(bytes, error);
        if (cut < m.header_length) {
            ASSERT_FALSE(reader) << cut;
            EXPECT_NE(error, "") << cut;
            continue;
        }
        ASSERT_TRUE(reader) << cut << ": " << error;
        size_t whole = 0;
        while (whole < m.record_ends.size() && m.record_ends[whole] <= cut)
            ++whole;
        const std::string where = "cut " + std::to_string(cut);
        expect_records(*reader, events, whole, where);
        // A cut exactly at a record's end, or at the header's end, leaves a whole tail; any other
        // cut leaves a torn one.
        const bool at_boundary = cut == (whole ? m.record_ends[whole - 1] : m.header_length);
        EXPECT_EQ(reader->tail_status(), at_boundary ? Status::whole : Status::torn) << where;
        EXPECT_EQ(reader->readable_end(), whole ? m.record_ends[whole - 1] : m.header_length);
    }
}

TEST(RecordingReader, FlippedByteInTheLastRecordDropsJustThatRecord) {
    const auto events = sample_events();
    const Made m = make_recording(events);
    // last is where the final record starts, the end of the one before it.
    const size_t last = m.record_ends[m.record_ends.size() - 2];
    for (size_t at = last; at < m.bytes.size(); ++at) {
        // However a flipped byte shows up (a bad head, a wrong length or a failed CRC), walk_ended
        // drops the final record.
        for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes bytes = m.bytes;
            bytes[at] ^= flip;
            std::string error;
            auto reader = open_bytes(bytes, error);
            ASSERT_TRUE(reader) << error;
            const std::string where = "byte " + std::to_string(at) + " ^" + std::to_string(flip);
            expect_records(*reader, events, events.size() - 1, where);
            EXPECT_NE(reader->tail_status(), Status::whole) << where;
        }
    }
}

TEST(RecordingReader, DamageInTheMiddleEndsTheRecordingBeforeIt) {
    const auto events = sample_events();
    const Made m = make_recording(events);
    const struct {
        const char *what;
        size_t offset;  // within record 3
        uint32_t value;
    } cases[] = {
        {"length 0xFFFFFFFF", 4, 0xFFFFFFFFu},
        {"length beyond the bound", 4, kPayloadMaxLength + 1},
        {"marker", 0, 0x21212121u},
        {"time before the previous record", 8, 0},
        {"payload (CRC)", 30, 0x55555555u},
    };
    for (const auto &c : cases) {
        Bytes bytes = m.bytes;
        // Record 3 starts where record 2 ends; each case writes a four-byte little-endian value
        // into it.
        const size_t at = m.record_ends[2] + c.offset;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(c.value >> (8 * i));
        std::string error;
        auto reader = open_bytes(bytes, error);
        ASSERT_TRUE(reader) << error;
        // Reading in order finds the damage at record 3 however it was found.
        Record r;
        size_t cursor = 0;
        // Damage the walk cannot see, such as a payload that fails its CRC, is found here when
        // read_entry decodes record 3 and calls end_at(3).
        while (reader->next(cursor, r)) {
        }
        expect_records(*reader, events, 3, c.what);
        EXPECT_EQ(reader->tail_status(), Status::corrupt) << c.what;
    }
}

TEST(RecordingReader, UnknownKindsAreSkipped) {
    Bytes bytes;
    std::vector<size_t> writes;
    std::string error;
    auto writer = RecordingWriter::create(std::make_unique<MemorySink>(bytes, writes),
                                          sample_header(), error);
    ASSERT_TRUE(writer);
    const Bytes frame = test_support::sample_frame(0x0C);
    ASSERT_EQ(writer->append(10, Kind::sample_frame, frame), "");
    // Kinds 900 and 901 are outside the enum, so they pass payload_fits_kind and decode as
    // unknown_kind.
    ASSERT_EQ(writer->append_kind(20, 900, Bytes{9, 9, 9}), "");
    ASSERT_EQ(writer->append(30, Kind::link_lost, {}), "");
    ASSERT_EQ(writer->append_kind(40, 901, {}), "");
    auto reader = open_bytes(bytes, error);
    ASSERT_TRUE(reader);
    Record r;
    EXPECT_EQ(reader->read(1, r), ReadStatus::unknown_kind);
    EXPECT_EQ(r.kind, 900);
    size_t cursor = 0;
    std::vector<uint16_t> kinds;
    while (reader->next(cursor, r))
        kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<uint16_t>{2, 4}));
    // next steps over unknown kinds, so the cursor ends at the record count, 4.
    EXPECT_EQ(cursor, 4u);
    EXPECT_EQ(reader->tail_status(), Status::whole);
    // An unknown kind's CRC is still checked: damaged, it ends the recording.
    bytes[bytes.size() - 1] ^= 1;
    reader = open_bytes(bytes, error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->record_count(), 3u);
    EXPECT_EQ(reader->tail_status(), Status::corrupt);
}

TEST(RecordingReader, SeekByTime) {
    const auto events = sample_events();  // times 0 1000 2000 3000 4000 9000 9001 9500
    const Made m = make_recording(events);
    std::string error;
    auto reader = open_bytes(m.bytes, error);
    ASSERT_TRUE(reader);
    const struct {
        uint64_t time;
        size_t index;
    } cases[] = {{0, 0}, {1, 1}, {1000, 1}, {4001, 5}, {9000, 5}, {9500, 7}, {9501, 8}};
    for (const auto &c : cases)
        EXPECT_EQ(reader->seek_time(c.time), c.index) << c.time;
}

// Records of uneven lengths, notes full of marker bytes, runs of equal times.
Bytes uneven_recording(size_t records) {
    // A fixed seed keeps every run alike. About a third of steps add no time, making runs of equal
    // times, and notes repeat a four-byte group up to 699 times.
    std::mt19937 random(7);
    std::vector<Event> events;
    uint64_t time = 0;
    const uint8_t flags[] = {0x0C, 0x04, 0x08, 0x00, 0x0D};
    for (size_t i = 0; i < records; ++i) {
        time += random() % 3 == 0 ? 0 : random() % 50000;
        if (i % 4 == 3) {
            Bytes note;
            for (size_t n = random() % 700; n > 0; --n)
                note.insert(note.end(), {'Q', 'R', 'C', '\n'});
            events.push_back({time, Kind::note, note});
        } else {
            events.push_back({time, Kind::sample_frame, test_support::sample_frame(flags[i % 5])});
        }
    }
    return make_recording(events).bytes;
}

TEST(RecordingReader, LocateTimeWithoutTheIndexFindsWhatTheIndexFinds) {
    const Bytes whole = uneven_recording(600);
    // Tests the whole file, one cut inside its last record (a torn tail), and one cut two thirds
    // in.
    for (const size_t cut : {whole.size(), whole.size() - 1, whole.size() * 2 / 3}) {
        const Bytes bytes(whole.begin(), whole.begin() + cut);
        std::string error;
        auto indexed = open_bytes(bytes, error);
        // A second reader keeps locate_time apart from the index the first one builds.
        auto unindexed = open_bytes(bytes, error);
        ASSERT_TRUE(indexed && unindexed);
        const size_t count = indexed->record_count();
        ASSERT_GT(count, 300u);
        // Tests times before every record, past the last, and on and just after each seventh
        // record's time.
        std::vector<uint64_t> times{0, indexed->time_of(count - 1) + 1};
        for (size_t i = 0; i < count; i += 7)
            times.insert(times.end(), {indexed->time_of(i), indexed->time_of(i) + 1});
        for (const uint64_t t : times) {
            ASSERT_EQ(unindexed->locate_time(t), indexed->offset_of(indexed->seek_time(t)))
                << "cut " << cut << " time " << t;
        }
        EXPECT_EQ(indexed->offset_of(count), indexed->readable_end());
        // Reading on from a located record follows the records in order.
        Record a, b;
        uint64_t next = unindexed->locate_time(indexed->time_of(count / 2));
        for (size_t i = indexed->seek_time(indexed->time_of(count / 2)); i < count; ++i) {
            ASSERT_EQ(indexed->read(i, a), ReadStatus::record);
            ASSERT_EQ(unindexed->read_at(next, b, next), ReadStatus::record) << i;
            ASSERT_EQ(a.time_ns, b.time_ns);
            ASSERT_EQ(a.payload, b.payload);
        }
        EXPECT_EQ(unindexed->read_at(next, b, next), ReadStatus::end);
    }
}

TEST(RecordingReader, NewerMajorIsRefusedWithWords) {
    Made m = make_recording(sample_events());
    // Byte 8 is the low byte of the major version. decode_header checks the version before the
    // CRC, so the file is refused with the version words rather than "bad CRC".
    m.bytes[8] = 3;
    std::string error;
    EXPECT_FALSE(open_bytes(m.bytes, error));
    EXPECT_NE(error.find("format version 3.0, made by a newer program"), std::string::npos)
        << error;
}

TEST(RecordingFile, RoundTripThroughTheFileSystem) {
    test_support::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const auto path = folder.path() / "take \xc3\xa9.qdrec";
    const auto events = sample_events();
    std::string error;
    {
        auto writer = RecordingWriter::create_file(path, sample_header(), error);
        ASSERT_TRUE(writer) << error;
        for (const Event &e : events)
            ASSERT_EQ(writer->append(e.time_ns, e.kind, e.payload), "");
        ASSERT_EQ(writer->flush(), "");
    }
    auto reader = RecordingReader::open_file(path, error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->header().port, "COM1");
    expect_records(*reader, events, events.size(), "file");

    // A missing file, a directory and a file in a missing folder must each fail with the system's
    // words or the reader's own.
    EXPECT_FALSE(RecordingReader::open_file(folder.path() / "none.qdrec", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(RecordingReader::open_file(folder.path(), error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(
        RecordingWriter::create_file(folder.path() / "no" / "x.qdrec", sample_header(), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(RecordingFile, FixtureHoldsEveryKindInOrder) {
    std::string error;
    // QDREC_FIXTURE and QDREC_FUZZ_CORPUS are paths the build supplies.
    auto reader = RecordingReader::open_file(QDREC_FIXTURE, error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->header().program, "Qdr615");
    EXPECT_EQ(reader->header().settings.size(), 29u);
    std::vector<uint16_t> kinds;
    Record r;
    size_t cursor = 0;
    while (reader->next(cursor, r)) {
        kinds.push_back(r.kind);
        EXPECT_TRUE(payload_fits_kind(r.kind, r.payload));
    }
    EXPECT_EQ(kinds, (std::vector<uint16_t>{1, 2, 2, 3, 2, 4, 5, 6, 2, 2}));
    EXPECT_EQ(reader->tail_status(), Status::whole);
}

TEST(RecordingFuzzCorpus, EveryInputKeepsTheReadersInvariants) {
    const std::filesystem::path corpus = QDREC_FUZZ_CORPUS;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    size_t inputs = 0;
    size_t recordings = 0;
    for (const auto &entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes input(std::istreambuf_iterator<char>(in), {});
        // A null fault means the reader's invariants held for this input; `records` counts what it
        // read.
        const auto result = fuzz_check::run(input.data(), input.size());
        EXPECT_EQ(result.fault, nullptr) << entry.path().filename() << ": " << result.fault;
        recordings += result.records >= 3 ? 1 : 0;
        ++inputs;
    }
    EXPECT_GE(inputs, 10u);
    EXPECT_GE(recordings, 3u);  // the corpus holds recordings, not only noise
}

}  // namespace
