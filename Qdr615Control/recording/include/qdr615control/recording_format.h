// The bytes of a recording (.qdrec): a header, then whole records, each with
// its time, kind, the scope's frame as it came and a CRC-32. Pure: no I/O, no
// allocation beyond the output vectors. The layout is told byte by byte in
// docs/recording-format.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qdr615control::recording {

inline constexpr std::array<uint8_t, 8> kMagic{'Q', 'D', 'R', 'E', 'C', '\r', '\n', 0x1A};
inline constexpr uint16_t kMajorVersion = 1;
inline constexpr uint16_t kMinorVersion = 0;

// Header: fixed fields, the four texts/bytes, then (from newer minors) fields
// this version skips, then the CRC.
inline constexpr uint32_t kHeaderFixedLength = 32;
inline constexpr uint32_t kHeaderMaxLength = 64 * 1024;
inline constexpr uint32_t kTextMaxLength = 1024;  // program, version, port name

// Record: marker, length, time, kind, flags, payload, CRC.
inline constexpr std::array<uint8_t, 4> kRecordMarker{'Q', 'R', 'C', '\n'};
inline constexpr uint32_t kRecordHeadLength = 20;
inline constexpr uint32_t kRecordCrcLength = 4;
inline constexpr uint32_t kRecordOverhead = kRecordHeadLength + kRecordCrcLength;
// Longest payload: a longer length field is corruption, never an allocation.
inline constexpr uint32_t kPayloadMaxLength = 64 * 1024;
inline constexpr uint32_t kRecordMaxLength = kRecordOverhead + kPayloadMaxLength;

enum class Kind : uint16_t {
    settings_frame = 1,  // the scope's 29-byte settings frame
    sample_frame = 2,    // a sample frame: 7, 775 or 1543 bytes, per its flags byte
    echo_frame = 3,      // the scope's 6-byte echo of a command
    link_lost = 4,       // no payload
    link_back = 5,       // no payload
    note = 6,            // UTF-8 text, at most kNoteMaxLength bytes
};
inline constexpr uint32_t kNoteMaxLength = 4096;

// Whether this version knows the kind.
constexpr bool is_known_kind(uint16_t kind) {
    return kind >= static_cast<uint16_t>(Kind::settings_frame) &&
           kind <= static_cast<uint16_t>(Kind::note);
}
// "settings", "samples", "echo", "link-lost", "link-back", "note" or "unknown".
const char *kind_name(uint16_t kind);

// CRC-32, reflected polynomial 0xEDB88320, initial and final XOR 0xFFFFFFFF.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

enum class Status {
    whole,         // decoded; every check passed
    torn,          // the bytes end before the header or record does
    corrupt,       // bad magic, marker, bound, length or CRC
    unknown_kind,  // a whole record (CRC checked) of a kind this version skips
    newer_major,   // a header of a major version this program does not read
};
const char *status_name(Status status);

struct Header {
    uint16_t major = kMajorVersion;
    uint16_t minor = kMinorVersion;
    // Wall-clock start, nanoseconds since 1970-01-01 00:00:00 UTC.
    int64_t start_utc_ns = 0;
    std::string program;
    std::string program_version;
    std::string port;
    // The settings frame as the scope sent it; empty when none was seen yet.
    std::vector<uint8_t> settings;
};

struct HeaderResult {
    Status status = Status::corrupt;
    Header header;
    uint32_t length = 0;  // bytes the header takes: where the first record starts
    std::string error;    // words for the user when status is not whole
};

struct RecordView {
    uint64_t time_ns = 0;  // since the start, monotonic
    uint16_t kind = 0;
    uint16_t flags = 0;
    std::span<const uint8_t> payload;  // points into the decoded bytes
};

struct RecordResult {
    Status status = Status::corrupt;
    RecordView record;
    uint32_t length = 0;  // bytes the record takes (whole or unknown_kind), else 0
};

// The record's framing from its first kRecordHeadLength bytes, CRC unchecked:
// torn when fewer, corrupt on a bad marker or length, else whole with `length`
// set and `record` holding time, kind and flags (payload empty).
RecordResult decode_record_head(std::span<const uint8_t> bytes);

// Header bytes, or the words why they are not one. Also whole when `bytes`
// holds more than the header.
HeaderResult decode_header(std::span<const uint8_t> bytes);
// Empty when the header can be written, else why not (a text or the settings too long).
std::string check_header(const Header &header);
// The header's bytes; check_header must have passed.
std::vector<uint8_t> encode_header(const Header &header);

// A record at the start of `bytes`. A known kind with a payload its kind
// cannot have (a frame of the wrong length) is corrupt.
RecordResult decode_record(std::span<const uint8_t> bytes);
// Whether `payload` is one the kind may carry; unknown kinds take any up to the bound.
bool payload_fits_kind(uint16_t kind, std::span<const uint8_t> payload);

inline constexpr size_t record_length(size_t payload_length) {
    return kRecordOverhead + payload_length;
}
// Writes the record into out[0, record_length(payload.size())); the payload
// must fit the bound. Returns the bytes written.
size_t encode_record(uint64_t time_ns, uint16_t kind, std::span<const uint8_t> payload,
                     uint8_t *out, uint16_t flags = 0);
// The same into a vector, replacing its contents.
void encode_record(uint64_t time_ns, uint16_t kind, std::span<const uint8_t> payload,
                   std::vector<uint8_t> &out, uint16_t flags = 0);

}  // namespace qdr615control::recording
