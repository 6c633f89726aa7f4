// The recording's bytes: CRC-32, header and records encoded and decoded, and
// every way a header or record can be short or damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qdr615control/recording_format.h"
#include "test_support/scope_frames.h"

namespace {

using namespace qdr615control::recording;
using test_support::Bytes;

// Views the string's characters as bytes without copying, so the span is only valid while the
// string lives; each case's input outlives its use in the loop.
std::span<const uint8_t> text_bytes(const std::string &s) {
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

// Bit by bit, the textbook way: the reference the table-driven CRC must match.
uint32_t bitwise_crc32(std::span<const uint8_t> bytes) {
    // The register starts at all ones, each byte is shifted out low bit first against the
    // reflected polynomial, and the result is inverted; with empty input nothing is shifted and
    // the inversion gives 0, the first known value below.
    uint32_t c = 0xFFFFFFFFu;
    for (const uint8_t b : bytes) {
        c ^= b;
        for (int i = 0; i < 8; ++i)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

// Writes v little-endian at b[at] through b[at + 3], for example 0x01020304 as 04 03 02 01; the
// caller must keep at + 3 inside b.
void put32(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(RecordingCrc, KnownCheckValues) {
    const struct {
        std::string input;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto &c : cases)
        EXPECT_EQ(crc32(text_bytes(c.input)), c.crc) << '"' << c.input << '"';
}

// Every length from 0 to 300 is checked, so the table loop's remainders and the empty input are
// all covered.
TEST(RecordingCrc, MatchesBitwiseAtEveryLengthAndInPieces) {
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 131 + 7);
    for (size_t n = 0; n <= data.size(); ++n) {
        const std::span<const uint8_t> piece(data.data(), n);
        ASSERT_EQ(crc32(piece), bitwise_crc32(piece)) << n;
        const size_t cut = n / 3;
        // The second argument carries a CRC forward: continuing from the first third's CRC over
        // the rest must equal the CRC of the whole. For example, n = 10 gives cut = 3, and n below
        // 3 gives an empty first piece.
        ASSERT_EQ(crc32(piece.subspan(cut), crc32(piece.first(cut))), bitwise_crc32(piece)) << n;
    }
}

// The port holds bytes above 0x7F, so the round trip shows text fields are carried as raw bytes.
Header sample_header(Bytes settings) {
    Header h;
    h.start_utc_ns = 1797541200123456789;
    h.program = "Qdr615";
    h.program_version = "1.4.2";
    h.port = "/dev/ttyUSB0 \xc3\xa9";  // any bytes the system names a port with
    h.settings = std::move(settings);
    return h;
}

TEST(RecordingHeader, RoundTripWithAndWithoutSettings) {
    // One pass has a settings frame and one has empty settings, so the header is read both with
    // and without settings.
    for (const Bytes &settings : {test_support::settings_frame({{9, 12}, {10, 0x0C}}), Bytes{}}) {
        const Header h = sample_header(settings);
        ASSERT_EQ(check_header(h), "");
        const Bytes bytes = encode_header(h);
        Bytes with_more = bytes;
        // A decode must stop at its own length and report only the header's size, not the trailing
        // byte.
        with_more.push_back(0x51);  // a record would follow
        for (const Bytes &input : {bytes, with_more}) {
            const HeaderResult r = decode_header(input);
            ASSERT_EQ(r.status, Status::whole) << r.error;
            EXPECT_EQ(r.length, bytes.size());
            EXPECT_EQ(r.header.major, kMajorVersion);
            EXPECT_EQ(r.header.minor, kMinorVersion);
            EXPECT_EQ(r.header.start_utc_ns, h.start_utc_ns);
            EXPECT_EQ(r.header.program, h.program);
            EXPECT_EQ(r.header.program_version, h.program_version);
            EXPECT_EQ(r.header.port, h.port);
            EXPECT_EQ(r.header.settings, h.settings);
        }
        // Every shorter piece is torn (or, within the magic, not yet a recording).
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_EQ(decode_header({bytes.data(), n}).status, Status::torn) << n;
    }
}

TEST(RecordingHeader, RefusesWhatCannotBeWritten) {
    Header h = sample_header({});
    // Fills the program name with 1025 characters, which check_header must refuse.
    h.program.assign(1025, 'x');
    EXPECT_NE(check_header(h), "");
    // Settings that are a sample frame rather than a settings frame must also be refused.
    h = sample_header(test_support::sample_frame(0x04));
    EXPECT_NE(check_header(h), "");
}

TEST(RecordingHeader, NewerMajorIsRefusedWithWords) {
    Bytes bytes = encode_header(sample_header({}));
    bytes[8] = 2;  // major 2, minor 0; the rest may mean something else there
    // Flipping a later byte would fail other checks, yet the status stays newer_major, so the
    // major version is judged before the rest of the header.
    bytes[20] ^= 0xFF;
    const HeaderResult r = decode_header(bytes);
    EXPECT_EQ(r.status, Status::newer_major);
    EXPECT_NE(r.error.find("format version 2.0"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("newer program"), std::string::npos) << r.error;
}

TEST(RecordingHeader, NewerMinorWithMoreFieldsReads) {
    const Header h = sample_header(test_support::settings_frame());
    Bytes bytes = encode_header(h);
    // A newer minor adds eight bytes of its own before the CRC.
    bytes.resize(bytes.size() - 4);
    bytes[10] = 7;
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    put32(bytes, 12, static_cast<uint32_t>(bytes.size() + 4));
    bytes.resize(bytes.size() + 4);
    put32(bytes, bytes.size() - 4, crc32({bytes.data(), bytes.size() - 4}));
    const HeaderResult r = decode_header(bytes);
    ASSERT_EQ(r.status, Status::whole) << r.error;
    EXPECT_EQ(r.header.minor, 7);
    EXPECT_EQ(r.length, bytes.size());
    EXPECT_EQ(r.header.settings, h.settings);
}

TEST(RecordingHeader, DamageIsCorruptWithWords) {
    const Bytes good = encode_header(sample_header(test_support::settings_frame()));
    const struct {
        const char *what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"magic", 0, 'X'},
        {"major 0", 8, 0},
        {"header length beyond the bound", 15, 0xFF},
        {"header length below its fields", 12, 20},
        {"program length beyond the bound", 25, 0x40},
        {"a text byte (CRC)", 33, '!'},
        {"the CRC itself", good.size() - 1, 0x00},
    };
    for (const auto &c : cases) {
        Bytes bytes = good;
        // If the byte already holds the target value it is set to value + 1 instead, so every case
        // really changes the header.
        bytes[c.at] = bytes[c.at] == c.value ? static_cast<uint8_t>(c.value + 1) : c.value;
        const HeaderResult r = decode_header(bytes);
        EXPECT_EQ(r.status, Status::corrupt) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

// status is what decode_record must report for this kind and payload.
struct RecordCase {
    const char *what;
    uint16_t kind;
    Bytes payload;
    Status status;
};

// Kinds 1 to 6 have known meanings; 77 and 0 must still decode with their full length but as
// unknown_kind, so a reader can skip them.
std::vector<RecordCase> record_cases() {
    const std::string note = "probe on TP3 \xe2\x86\x92 ground";
    return {
        {"settings", 1, test_support::settings_frame({{9, 5}}), Status::whole},
        {"samples, both", 2, test_support::sample_frame(0x0C), Status::whole},
        {"samples, channel 1 at x10", 2, test_support::sample_frame(0x05), Status::whole},
        {"samples, channel 2", 2, test_support::sample_frame(0x08), Status::whole},
        {"samples, none", 2, test_support::sample_frame(0x00), Status::whole},
        {"echo", 3, test_support::command_bytes(0x23, 9), Status::whole},
        {"link lost", 4, {}, Status::whole},
        {"link back", 5, {}, Status::whole},
        {"note", 6, Bytes(note.begin(), note.end()), Status::whole},
        {"unknown kind", 77, Bytes{1, 2, 3}, Status::unknown_kind},
        {"unknown kind 0", 0, {}, Status::unknown_kind},
    };
}

TEST(RecordingRecord, EveryKindRoundTrips) {
    uint64_t time = 0;
    for (const RecordCase &c : record_cases()) {
        // Gives distinct, growing times: 1000003, then 4000012, and so on.
        time = time * 3 + 1000003;
        Bytes bytes;
        encode_record(time, c.kind, c.payload, bytes);
        // record_length must predict the encoded size from the payload size alone.
        ASSERT_EQ(bytes.size(), record_length(c.payload.size())) << c.what;
        bytes.push_back(0x51);  // the next record's first byte
        const RecordResult r = decode_record(bytes);
        ASSERT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.length, bytes.size() - 1) << c.what;
        EXPECT_EQ(r.record.time_ns, time) << c.what;
        EXPECT_EQ(r.record.kind, c.kind) << c.what;
        EXPECT_EQ(Bytes(r.record.payload.begin(), r.record.payload.end()), c.payload) << c.what;
    }
}

TEST(RecordingRecord, ShortIsTornAndAnyFlippedByteIsNotWhole) {
    for (const RecordCase &c : record_cases()) {
        Bytes bytes;
        encode_record(42, c.kind, c.payload, bytes);
        for (size_t n = 0; n < bytes.size(); ++n)
            ASSERT_EQ(decode_record({bytes.data(), n}).status, Status::torn) << c.what << " " << n;
        for (size_t at = 0; at < bytes.size(); ++at) {
            for (const uint8_t flip : {0x01, 0x80}) {
                Bytes damaged = bytes;
                damaged[at] ^= flip;
                const Status s = decode_record(damaged).status;
                // A flip in a length field can make the record look longer than the bytes given,
                // which is torn. No flip may ever yield whole or unknown_kind.
                ASSERT_TRUE(s == Status::corrupt || s == Status::torn)
                    << c.what << " byte " << at << " gave " << status_name(s);
            }
        }
    }
}

TEST(RecordingRecord, LengthBeyondTheBoundIsCorruptNotAnAllocation) {
    Bytes bytes;
    encode_record(5, 2, test_support::sample_frame(0x0C), bytes);
    for (const uint32_t length : {0xFFFFFFFFu, kPayloadMaxLength + 1}) {
        // Bytes 4 to 7 of a record hold the payload length. Both the head decoder and the full
        // decoder must call an oversized length corrupt rather than wait for, or reserve room for,
        // that much payload.
        put32(bytes, 4, length);
        EXPECT_EQ(decode_record_head(bytes).status, Status::corrupt) << length;
        EXPECT_EQ(decode_record(bytes).status, Status::corrupt) << length;
    }
}

TEST(RecordingRecord, PayloadItsKindCannotCarryIsCorrupt) {
    Bytes short_samples = test_support::sample_frame(0x0C);
    short_samples.pop_back();
    Bytes wrong_code = test_support::settings_frame();
    // Byte 1 of a frame holds its code, so the settings frame now carries another code.
    wrong_code[1] = 0x31;
    const struct {
        const char *what;
        uint16_t kind;
        Bytes payload;
    } cases[] = {
        {"sample frame one byte short", 2, short_samples},
        {"settings frame with the samples code", 1, wrong_code},
        {"echo of code 41", 3, test_support::command_bytes(41)},
        {"link lost with a payload", 4, Bytes{0}},
        {"note too long", 6, Bytes(kNoteMaxLength + 1, 'x')},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(payload_fits_kind(c.kind, c.payload)) << c.what;
        Bytes bytes;
        // encode_record writes these payloads anyway, so the check is made on the decode side: a
        // payload its kind cannot carry is corrupt even when its CRC matches.
        encode_record(1, c.kind, c.payload, bytes);
        EXPECT_EQ(decode_record(bytes).status, Status::corrupt) << c.what;
    }
}

}  // namespace
