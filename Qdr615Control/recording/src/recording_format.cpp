/*
 * Defines the recording's bytes. A header holds the magic, a major and minor version, the total
 * length, a start time, the lengths and bytes of three texts and an optional settings frame, and a
 * CRC. Each record holds a marker, the payload length, a time, a kind, flags, the payload and a
 * CRC, with every integer little-endian. Encoders build these layouts; decoders sort bytes into
 * whole, torn (ending too early), corrupt, unknown_kind or newer_major, which lets the reader tell
 * a cut file from a damaged one. payload_fits_kind ties each kind to its frame shape when writing
 * and again when reading.
 */
#include "qdr615control/recording_format.h"

#include <algorithm>
#include <cstring>

#include "protocol.h"

namespace qdr615control::recording {

namespace {

// Eight tables, so the CRC takes eight bytes per step (slicing-by-8): a
// sample frame's record costs about a microsecond.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Row 0 is the one-byte-at-a-time table. Row k gives the effect of a byte followed by k more
// bytes, so crc32 can fold eight bytes with one lookup each. kCrc is constexpr, so the tables are
// built at compile time.
constexpr CrcTables make_crc_tables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    return t;
}

constexpr CrcTables kCrc = make_crc_tables();

// These helpers read and write little-endian values at any alignment, one byte at a time.
uint16_t get16(const uint8_t *p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t get64(const uint8_t *p) {
    return static_cast<uint64_t>(get32(p)) | (static_cast<uint64_t>(get32(p + 4)) << 32);
}
void put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(uint8_t *p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

HeaderResult header_failure(Status status, std::string error) {
    HeaderResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

}  // namespace

// Values outside the enum give "unknown".
const char *kind_name(uint16_t kind) {
    switch (static_cast<Kind>(kind)) {
        case Kind::settings_frame:
            return "settings";
        case Kind::sample_frame:
            return "samples";
        case Kind::echo_frame:
            return "echo";
        case Kind::link_lost:
            return "link-lost";
        case Kind::link_back:
            return "link-back";
        case Kind::note:
            return "note";
    }
    return "unknown";
}

const char *status_name(Status status) {
    switch (status) {
        case Status::whole:
            return "whole";
        case Status::torn:
            return "torn";
        case Status::corrupt:
            return "corrupt";
        case Status::unknown_kind:
            return "unknown-kind";
        case Status::newer_major:
            return "newer-major";
    }
    return "?";
}

// The inversion at entry and exit lets a previous result be passed back in as `crc` to continue
// over the next span.
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
    uint32_t c = ~crc;
    const uint8_t *p = bytes.data();
    size_t n = bytes.size();
    while (n >= 8) {
        // The running CRC is folded into the first four bytes. The lowest byte of lo is furthest
        // from the block's end, so it uses the highest row.
        const uint32_t lo = get32(p) ^ c;
        const uint32_t hi = get32(p + 4);
        c = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
            kCrc[4][lo >> 24] ^ kCrc[3][hi & 0xFF] ^ kCrc[2][(hi >> 8) & 0xFF] ^
            kCrc[1][(hi >> 16) & 0xFF] ^ kCrc[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    // The last zero to seven bytes go one at a time.
    while (n-- > 0)
        c = (c >> 8) ^ kCrc[0][(c ^ *p++) & 0xFF];
    return ~c;
}

// Every kind, known or not, is refused above kPayloadMaxLength. Past that, unknown kinds accept
// any payload, so decode_record can still return them as unknown_kind.
bool payload_fits_kind(uint16_t kind, std::span<const uint8_t> f) {
    using namespace qdr615;
    if (f.size() > kPayloadMaxLength)
        return false;
    switch (static_cast<Kind>(kind)) {
        case Kind::settings_frame:
            return f.size() == kSettingsLength && f[0] == kFrameStart && f[1] == kSettingsCode;
        case Kind::sample_frame:
            // The flags byte must exist before it is read; the length a sample frame needs depends
            // on that flags byte.
            return f.size() > kSampleFlagsByte && f[0] == kFrameStart && f[1] == kSamplesCode &&
                   f.size() == sample_frame_length(f[kSampleFlagsByte]);
        case Kind::echo_frame:
            return f.size() == kEchoLength && f[0] == kFrameStart && f[1] <= kLastEchoCode;
        case Kind::link_lost:
        case Kind::link_back:
            return f.empty();
        case Kind::note:
            return f.size() <= kNoteMaxLength;
    }
    return true;
}

// An empty settings field means none and is allowed; text lengths are bounded because
// encode_header stores them in 16 bits.
std::string check_header(const Header &h) {
    if (h.program.size() > kTextMaxLength || h.program_version.size() > kTextMaxLength ||
        h.port.size() > kTextMaxLength)
        return "a recording's program name, version or port name is longer than 1024 bytes";
    if (!h.settings.empty() &&
        !payload_fits_kind(static_cast<uint16_t>(Kind::settings_frame), h.settings))
        return "the settings given for the recording's header are not a settings frame";
    return {};
}

std::vector<uint8_t> encode_header(const Header &h) {
    // The trailing 4 bytes are the CRC, which covers everything before it.
    const size_t length = kHeaderFixedLength + h.program.size() + h.program_version.size() +
                          h.port.size() + h.settings.size() + 4;
    std::vector<uint8_t> out(length);
    uint8_t *p = out.data();
    std::memcpy(p, kMagic.data(), kMagic.size());
    put16(p + 8, kMajorVersion);
    put16(p + 10, kMinorVersion);
    put32(p + 12, static_cast<uint32_t>(length));
    put64(p + 16, static_cast<uint64_t>(h.start_utc_ns));
    put16(p + 24, static_cast<uint16_t>(h.program.size()));
    put16(p + 26, static_cast<uint16_t>(h.program_version.size()));
    put16(p + 28, static_cast<uint16_t>(h.port.size()));
    put16(p + 30, static_cast<uint16_t>(h.settings.size()));
    uint8_t *q = p + kHeaderFixedLength;
    for (const std::string *text : {&h.program, &h.program_version, &h.port}) {
        std::memcpy(q, text->data(), text->size());
        q += text->size();
    }
    if (!h.settings.empty())
        std::memcpy(q, h.settings.data(), h.settings.size());
    put32(p + length - 4, crc32({p, length - 4}));
    return out;
}

// The checks run in an order: magic, then versions before anything whose layout a newer major
// could change, then lengths, then the presence of all bytes, then the CRC. Only the major is
// compared, so a newer minor of the same major still reads.
HeaderResult decode_header(std::span<const uint8_t> bytes) {
    const uint8_t *p = bytes.data();
    const size_t n = bytes.size();
    // The magic and the version first: a newer major may lay out the rest differently.
    if (n < kMagic.size())
        return std::equal(bytes.begin(), bytes.end(), kMagic.begin())
                   ? header_failure(Status::torn, "the recording ends inside its header")
                   : header_failure(Status::corrupt, "this is not a recording (.qdrec) file");
    if (!std::equal(kMagic.begin(), kMagic.end(), p))
        return header_failure(Status::corrupt, "this is not a recording (.qdrec) file");
    if (n < 12)
        return header_failure(Status::torn, "the recording ends inside its header");
    const uint16_t major = get16(p + 8);
    const uint16_t minor = get16(p + 10);
    if (major > kMajorVersion)
        return header_failure(Status::newer_major,
                              "the recording has format version " + std::to_string(major) + "." +
                                  std::to_string(minor) +
                                  ", made by a newer program; this program reads format " +
                                  std::to_string(kMajorVersion) + ".x and older: please update it");
    if (major == 0)
        return header_failure(Status::corrupt, "the recording's format version 0 is not valid");
    if (n < kHeaderFixedLength)
        return header_failure(Status::torn, "the recording ends inside its header");
    const uint32_t length = get32(p + 12);
    const size_t texts = size_t{get16(p + 24)} + get16(p + 26) + get16(p + 28);
    const uint16_t settings = get16(p + 30);
    // The length must cover every field it declares plus the CRC, which also keeps p + length - 4
    // inside the header. Extra bytes before the CRC are ignored but still checked by the CRC.
    if (length > kHeaderMaxLength || length < kHeaderFixedLength + texts + settings + 4 ||
        get16(p + 24) > kTextMaxLength || get16(p + 26) > kTextMaxLength ||
        get16(p + 28) > kTextMaxLength)
        return header_failure(Status::corrupt, "the recording's header is damaged (bad lengths)");
    if (n < length)
        return header_failure(Status::torn, "the recording ends inside its header");
    if (get32(p + length - 4) != crc32({p, length - 4u}))
        return header_failure(Status::corrupt, "the recording's header is damaged (bad CRC)");

    HeaderResult r;
    Header &h = r.header;
    h.major = major;
    h.minor = minor;
    h.start_utc_ns = static_cast<int64_t>(get64(p + 16));
    const char *q = reinterpret_cast<const char *>(p + kHeaderFixedLength);
    h.program.assign(q, get16(p + 24));
    q += get16(p + 24);
    h.program_version.assign(q, get16(p + 26));
    q += get16(p + 26);
    h.port.assign(q, get16(p + 28));
    q += get16(p + 28);
    h.settings.assign(reinterpret_cast<const uint8_t *>(q),
                      reinterpret_cast<const uint8_t *>(q) + settings);
    if (!h.settings.empty() &&
        !payload_fits_kind(static_cast<uint16_t>(Kind::settings_frame), h.settings))
        return header_failure(Status::corrupt,
                              "the recording's header holds settings that are not a settings "
                              "frame");
    r.status = Status::whole;
    r.length = length;
    return r;
}

// Compares only as many marker bytes as are present, so a short span that starts correctly is
// torn, not corrupt. The payload-length bound limits how far a damaged length can make the reader
// jump.
RecordResult decode_record_head(std::span<const uint8_t> bytes) {
    RecordResult r;
    const uint8_t *p = bytes.data();
    const size_t have = std::min<size_t>(bytes.size(), kRecordMarker.size());
    if (!std::equal(p, p + have, kRecordMarker.begin())) {
        r.status = Status::corrupt;
        return r;
    }
    if (bytes.size() < kRecordHeadLength) {
        r.status = Status::torn;
        return r;
    }
    const uint32_t payload = get32(p + 4);
    if (payload > kPayloadMaxLength) {
        r.status = Status::corrupt;
        return r;
    }
    r.status = Status::whole;
    r.length = kRecordOverhead + payload;
    r.record.time_ns = get64(p + 8);
    r.record.kind = get16(p + 16);
    r.record.flags = get16(p + 18);
    return r;
}

// Adds to the head check the presence of the whole record, its CRC and its kind's payload shape.
// On any failure r.length is 0; it is set only for whole and unknown_kind results.
RecordResult decode_record(std::span<const uint8_t> bytes) {
    RecordResult r = decode_record_head(bytes);
    if (r.status != Status::whole)
        return r;
    const uint32_t length = r.length;
    r.length = 0;
    if (bytes.size() < length) {
        r.status = Status::torn;
        return r;
    }
    const uint8_t *p = bytes.data();
    if (get32(p + length - 4) != crc32({p, length - 4u})) {
        r.status = Status::corrupt;
        return r;
    }
    r.record.payload = {p + kRecordHeadLength, length - kRecordOverhead};
    if (!payload_fits_kind(r.record.kind, r.record.payload)) {
        r.record.payload = {};
        r.status = Status::corrupt;
        return r;
    }
    r.length = length;
    r.status = is_known_kind(r.record.kind) ? Status::whole : Status::unknown_kind;
    return r;
}

// `out` must hold record_length(payload.size()) bytes; the return value is that length.
size_t encode_record(uint64_t time_ns, uint16_t kind, std::span<const uint8_t> payload,
                     uint8_t *out, uint16_t flags) {
    const size_t length = record_length(payload.size());
    std::memcpy(out, kRecordMarker.data(), kRecordMarker.size());
    put32(out + 4, static_cast<uint32_t>(payload.size()));
    put64(out + 8, time_ns);
    put16(out + 16, kind);
    put16(out + 18, flags);
    if (!payload.empty())
        std::memcpy(out + kRecordHeadLength, payload.data(), payload.size());
    put32(out + length - 4, crc32({out, length - 4}));
    return length;
}

// Sizes the vector to the record, then encodes into it.
void encode_record(uint64_t time_ns, uint16_t kind, std::span<const uint8_t> payload,
                   std::vector<uint8_t> &out, uint16_t flags) {
    out.resize(record_length(payload.size()));
    encode_record(time_ns, kind, payload, out.data(), flags);
}

}  // namespace qdr615control::recording
