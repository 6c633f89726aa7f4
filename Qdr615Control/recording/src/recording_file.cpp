/*
 * Reads and writes recordings: a header followed by CRC-checked records, over byte sources (an
 * opened file, or a vector in memory) and an unbuffered file sink. RecordingReader::open decodes
 * the header. The reader then builds an index of each record's offset, time, kind and length
 * lazily, walking record heads in large reads. Each lookup first extends that walk only as far as
 * it needs, and when the walk stops, the tail is cut back to the last record whose CRC checks.
 * locate_time, probe and read_at find records by byte offset without the index. RecordingWriter
 * makes one sink write for the header and one per record, and after a failed write it returns that
 * same error for every later append and flush.
 */
#include "qdr615control/recording_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

namespace qdr615control::recording {

namespace {

// One read of the walk: many record heads per call to the system.
constexpr size_t kWalkChunk = 1 << 20;

// Turns an errno value into the system's own message text, such as "No space left on device",
// which the tests look for.
std::string system_words(int error) {
    return std::generic_category().message(error);
}

// Serves reads at any offset by seeking its own ifstream. The size is fixed when the source is
// opened, so bytes added to the file later are never read.
class FileSource final : public ByteSource {
public:
    FileSource(std::ifstream stream, uint64_t size) : stream_(std::move(stream)), size_(size) {}
    uint64_t size() const override { return size_; }
    // Returns the count read, 0 for an empty span or an offset at or past the end, and -1 with
    // `error` set on failure. The count is clamped to what lies before size_: with size 100,
    // offset 90 and a 64-byte span, want is 10.
    int64_t read_at(uint64_t offset, std::span<uint8_t> out, std::string &error) override {
        if (offset >= size_ || out.empty())
            return 0;
        const uint64_t want = std::min<uint64_t>(out.size(), size_ - offset);
        // An earlier short read leaves eof/fail set, and the seek and read would fail while those
        // flags stand. errno is zeroed so that only a value set by this read is reported.
        stream_.clear();
        errno = 0;
        stream_.seekg(static_cast<std::streamoff>(offset));
        stream_.read(reinterpret_cast<char *>(out.data()), static_cast<std::streamsize>(want));
        const auto got = stream_.gcount();
        // A short but non-empty read is returned as its count; read_bytes turns any short count
        // into an "ended early" error.
        if (stream_.bad() || (got == 0 && want > 0)) {
            error = "reading the recording failed: " +
                    (errno != 0 ? system_words(errno) : std::string("the file ended early"));
            return -1;
        }
        return got;
    }

private:
    std::ifstream stream_;
    uint64_t size_;
};

// Reads from bytes it owns; it cannot fail, so the error string is never touched.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    int64_t read_at(uint64_t offset, std::span<uint8_t> out, std::string &) override {
        if (offset >= bytes_.size())
            return 0;
        const size_t n = std::min<size_t>(out.size(), bytes_.size() - offset);
        std::memcpy(out.data(), bytes_.data() + offset, n);
        return static_cast<int64_t>(n);
    }

private:
    std::vector<uint8_t> bytes_;
};

// Unbuffered: each write is handed to the system at once, whole.
class FileSink final : public ByteSink {
public:
    // Owns the FILE and closes it on destruction; copying is deleted so the file is closed only
    // once.
    explicit FileSink(std::FILE *file) : file_(file) {}
    ~FileSink() override { std::fclose(file_); }
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;
    // A short fwrite is reported as an error. EIO's words are used when the library left errno at
    // zero, and clearerr drops the stream's error flag so a later write is judged on its own.
    std::string write(std::span<const uint8_t> bytes) override {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size())
            return {};
        const int error = errno != 0 ? errno : EIO;
        std::clearerr(file_);
        return "writing the recording failed: " + system_words(error);
    }
    std::string flush() override {
        errno = 0;
        if (std::fflush(file_) == 0)
            return {};
        return "writing the recording failed: " + system_words(errno != 0 ? errno : EIO);
    }

private:
    std::FILE *file_;
};

}  // namespace

// Refuses anything that is not a regular file, such as a directory, with words of its own. It
// takes the size once, then opens the file in binary mode. If the open fails without setting
// errno, EACCES's words are given.
std::unique_ptr<ByteSource> open_file_source(const std::filesystem::path &path,
                                             std::string &error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot open the recording: " +
                (ec ? ec.message() : std::string("it is not a regular file"));
        return nullptr;
    }
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot open the recording: " + ec.message();
        return nullptr;
    }
    errno = 0;
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = "cannot open the recording: " + system_words(errno != 0 ? errno : EACCES);
        return nullptr;
    }
    return std::make_unique<FileSource>(std::move(stream), size);
}

std::unique_ptr<ByteSource> memory_source(std::vector<uint8_t> bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

// Mode "wb" creates the file or truncates an existing one. On Windows the wide path is used so
// names outside the narrow code page still open.
std::unique_ptr<ByteSink> create_file_sink(const std::filesystem::path &path, std::string &error) {
    errno = 0;
#ifdef _WIN32
    std::FILE *file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE *file = std::fopen(path.c_str(), "wb");
#endif
    if (file == nullptr) {
        error = "cannot create the recording: " + system_words(errno != 0 ? errno : EACCES);
        return nullptr;
    }
    // Turns buffering off before any I/O on the stream, so each record reaches the system in the
    // one fwrite that FileSink::write makes.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::make_unique<FileSink>(file);
}

// Reader.

std::unique_ptr<RecordingReader> RecordingReader::open(std::unique_ptr<ByteSource> source,
                                                       std::string &error) {
    std::unique_ptr<RecordingReader> reader(new RecordingReader());
    reader->source_ = std::move(source);
    // The fixed fields tell the header's length; a second read fetches the rest.
    std::vector<uint8_t> bytes(kHeaderFixedLength);
    // A file shorter than the fixed part gives fewer bytes, and decode_header then reports it as
    // torn or corrupt.
    int64_t got = reader->source_->read_at(0, bytes, error);
    if (got < 0)
        return nullptr;
    bytes.resize(static_cast<size_t>(got));
    HeaderResult h = decode_header(bytes);
    // Torn with the whole fixed part in hand means the rest of the header lies further on. The
    // little-endian total length at bytes 12 to 15 sizes the second read, capped at
    // kHeaderMaxLength so a damaged length cannot ask for a huge buffer; decode_header then
    // rejects the over-long value as corrupt.
    if (h.status == Status::torn && bytes.size() == kHeaderFixedLength) {
        const uint32_t length = bytes[12] | (bytes[13] << 8) | (bytes[14] << 16) |
                                (static_cast<uint32_t>(bytes[15]) << 24);
        bytes.resize(std::min(length, kHeaderMaxLength));
        got = reader->source_->read_at(0, bytes, error);
        if (got < 0)
            return nullptr;
        bytes.resize(static_cast<size_t>(got));
        h = decode_header(bytes);
    }
    if (h.status != Status::whole) {
        error = h.error;
        return nullptr;
    }
    reader->header_ = std::move(h.header);
    reader->header_length_ = h.length;
    // The walk of record heads begins right after the header.
    reader->walk_offset_ = h.length;
    return reader;
}

std::unique_ptr<RecordingReader> RecordingReader::open_file(const std::filesystem::path &path,
                                                            std::string &error) {
    std::unique_ptr<ByteSource> source = open_file_source(path, error);
    return source ? open(std::move(source), error) : nullptr;
}

// Needs the whole span. Any short count becomes an "ended early" error, and all failures are left
// in error_.
bool RecordingReader::read_bytes(uint64_t offset, std::span<uint8_t> out) {
    const int64_t got = source_->read_at(offset, out, error_);
    if (got < 0)
        return false;
    if (static_cast<uint64_t>(got) != out.size()) {
        error_ = "reading the recording failed: the file ended early";
        return false;
    }
    return true;
}

// Extends the index until it holds `count` entries or the walk ends. It returns false only on a
// read error, which leaves walk_done_ false so a later call retries from walk_offset_. Only heads
// are decoded here, so bodies and CRCs are checked later by walk_ended (for the tail) and by
// read_entry.
bool RecordingReader::index_to(size_t count) {
    const uint64_t size = source_->size();
    while (!walk_done_ && index_.size() < count) {
        if (walk_offset_ >= size) {
            walk_ended(Status::whole, walk_offset_);
            break;
        }
        // walk_offset_ stays equal to the chunk's start plus pos, so it always points at the next
        // record's head.
        const size_t chunk =
            static_cast<size_t>(std::min<uint64_t>(kWalkChunk, size - walk_offset_));
        walk_buffer_.resize(chunk);
        if (!read_bytes(walk_offset_, walk_buffer_))
            return false;
        size_t pos = 0;
        while (!walk_done_ && pos < chunk) {
            const size_t held = chunk - pos;
            const RecordResult head = decode_record_head(
                {walk_buffer_.data() + pos, std::min<size_t>(held, kRecordHeadLength)});
            // Breaking out with walk_offset_ unchanged makes the next outer pass read again from
            // this record's start. The same thing happens when a record's body runs past the
            // chunk, because pos then reaches or passes chunk.
            if (head.status == Status::torn && walk_offset_ + held < size)
                break;  // the head goes on in the next read
            if (head.status != Status::whole) {
                walk_ended(head.status, walk_offset_);
                break;
            }
            // A length reaching past the end means the file was cut inside this record: with 50
            // bytes left and a 70-byte record, the tail is torn.
            if (head.length > size - walk_offset_) {
                walk_ended(Status::torn, walk_offset_);
                break;
            }
            // Times never go back in a whole recording.
            if (!index_.empty() && head.record.time_ns < index_.back().time_ns) {
                walk_ended(Status::corrupt, walk_offset_);
                break;
            }
            index_.push_back({walk_offset_, head.record.time_ns, head.record.kind, head.length});
            walk_offset_ += head.length;
            pos += head.length;
            // Ending exactly at the file's end means the walk finished cleanly, without needing
            // another read.
            if (walk_offset_ == size)
                walk_ended(Status::whole, walk_offset_);
        }
    }
    return true;
}

// Records how the walk stopped, then checks each record's CRC and kind from the back. It drops
// every record that fails, marking the tail corrupt, and stops at the first whole or unknown-kind
// record or at a read error. Damage earlier in the file is found only when read_entry decodes that
// record.
void RecordingReader::walk_ended(Status how, uint64_t) {
    walk_done_ = true;
    tail_ = how;
    // A damaged tail may still have whole-looking heads: check records by
    // their CRC from the last backwards until one is whole.
    while (!index_.empty()) {
        const Entry &e = index_.back();
        record_buffer_.resize(e.length);
        if (!read_bytes(e.offset, record_buffer_))
            return;
        const Status s = decode_record(record_buffer_).status;
        if (s == Status::whole || s == Status::unknown_kind)
            return;
        index_.pop_back();
        tail_ = Status::corrupt;
    }
}

// Cuts the index to the records before `index` and stops the walk, so record_count and read both
// end there from now on.
void RecordingReader::end_at(size_t index, Status how) {
    index_.resize(index);
    walk_done_ = true;
    tail_ = how;
}

// Needs index < index_.size(), which read checks first. A record that fails its full decode ends
// the recording at that index with a corrupt tail. An unknown kind returns its time and kind with
// an empty payload.
ReadStatus RecordingReader::read_entry(size_t index, Record &out) {
    const Entry e = index_[index];
    record_buffer_.resize(e.length);
    if (!read_bytes(e.offset, record_buffer_))
        return ReadStatus::io_error;
    const RecordResult r = decode_record(record_buffer_);
    if (r.status != Status::whole && r.status != Status::unknown_kind) {
        end_at(index, Status::corrupt);
        return ReadStatus::corrupt;
    }
    out.time_ns = r.record.time_ns;
    out.kind = r.record.kind;
    if (r.status == Status::unknown_kind) {
        out.payload.clear();
        return ReadStatus::unknown_kind;
    }
    out.payload.assign(r.record.payload.begin(), r.record.payload.end());
    return ReadStatus::record;
}

// Walks the whole file; on a read error it counts only what was indexed before the failure.
size_t RecordingReader::record_count() {
    index_to(std::numeric_limits<size_t>::max());
    return index_.size();
}

// Indexes only as far as index + 1, so reading early records of a long file does not walk all of
// it.
ReadStatus RecordingReader::read(size_t index, Record &out) {
    if (!index_to(index + 1))
        return ReadStatus::io_error;
    if (index >= index_.size())
        return ReadStatus::end;
    return read_entry(index, out);
}

// Skips unknown kinds by moving the cursor past them. It returns false at the end, on corruption
// or on a read error, leaving the cursor on the index that stopped it.
bool RecordingReader::next(size_t &cursor, Record &out) {
    for (;;) {
        const ReadStatus s = read(cursor, out);
        if (s == ReadStatus::unknown_kind) {
            ++cursor;
            continue;
        }
        if (s != ReadStatus::record)
            return false;
        ++cursor;
        return true;
    }
}

// The walk refuses times that go back, so the index is sorted by time and lower_bound finds the
// first record at or after time_ns. Times 0, 1000, … give seek_time(1) == 1, and a time past the
// last record gives the record count.
size_t RecordingReader::seek_time(uint64_t time_ns) {
    index_to(std::numeric_limits<size_t>::max());
    const auto it = std::lower_bound(index_.begin(), index_.end(), time_ns,
                                     [](const Entry &e, uint64_t t) { return e.time_ns < t; });
    return static_cast<size_t>(it - index_.begin());
}

uint64_t RecordingReader::time_of(size_t index) {
    index_to(index + 1);
    // An index past the end gives 0, the same value a record at time 0 has.
    return index < index_.size() ? index_[index].time_ns : 0;
}

uint64_t RecordingReader::offset_of(size_t index) {
    index_to(index + 1);
    // Past the end it gives readable_end, so offset_of(record_count()) is where the last whole
    // record ends.
    return index < index_.size() ? index_[index].offset : readable_end();
}

// Decodes one record at a byte offset without the index; it neither reads nor changes the index or
// the tail status. On a record or unknown kind, `next` is moved past it. Otherwise `next` stays at
// `offset`, returning end for offsets inside the header, at or past the size, or on a torn record,
// and corrupt for a bad marker, CRC or kind check.
ReadStatus RecordingReader::read_at(uint64_t offset, Record &out, uint64_t &next) {
    next = offset;
    const uint64_t size = source_->size();
    if (offset < header_length_ || offset >= size)
        return ReadStatus::end;
    uint8_t head[kRecordHeadLength];
    const size_t held = static_cast<size_t>(std::min<uint64_t>(sizeof head, size - offset));
    if (!read_bytes(offset, {head, held}))
        return ReadStatus::io_error;
    const RecordResult h = decode_record_head({head, held});
    if (h.status != Status::whole)
        return h.status == Status::torn ? ReadStatus::end : ReadStatus::corrupt;
    if (h.length > size - offset)
        return ReadStatus::end;
    record_buffer_.resize(h.length);
    if (!read_bytes(offset, record_buffer_))
        return ReadStatus::io_error;
    const RecordResult r = decode_record(record_buffer_);
    if (r.status != Status::whole && r.status != Status::unknown_kind)
        return ReadStatus::corrupt;
    out.time_ns = r.record.time_ns;
    out.kind = r.record.kind;
    out.payload.assign(r.record.payload.begin(), r.record.payload.end());
    next = offset + r.length;
    return r.status == Status::whole ? ReadStatus::record : ReadStatus::unknown_kind;
}

// Finds the first record whose start lies in the kRecordMaxLength bytes from `from`. Every marker
// match is decoded in full, with its CRC, so marker bytes inside a payload that do not form a
// valid record are passed over. Nothing found gives length 0.
RecordingReader::Entry RecordingReader::probe(uint64_t from) {
    const uint64_t size = source_->size();
    Entry found{from, 0, 0, 0};
    if (from >= size)
        return found;
    // A record that starts in the window ends within the next kRecordMaxLength bytes.
    walk_buffer_.resize(static_cast<size_t>(std::min<uint64_t>(2 * kRecordMaxLength, size - from)));
    if (!read_bytes(from, walk_buffer_))
        return found;
    const auto begin = walk_buffer_.begin();
    const auto starts_end = begin + std::min<size_t>(walk_buffer_.size(), kRecordMaxLength);
    // After a failed candidate, ++at makes std::search resume one byte further on.
    for (auto at = begin; at < starts_end; ++at) {
        at = std::search(at, walk_buffer_.end(), kRecordMarker.begin(), kRecordMarker.end());
        if (at >= starts_end)
            break;
        const RecordResult r = decode_record({&*at, static_cast<size_t>(walk_buffer_.end() - at)});
        if (r.status == Status::whole || r.status == Status::unknown_kind) {
            found.offset = from + static_cast<uint64_t>(at - begin);
            found.time_ns = r.record.time_ns;
            found.length = r.length;
            return found;
        }
    }
    return found;
}

// Bisects byte offsets between the header's end and the file's end, probing at the midpoint. lo
// only ever moves to just past a record found there, so it is always a record start. Once the
// range is at most 64 KiB, read_at steps record by record from lo. It returns the offset of the
// first record at or after time_ns, or the point where readable records stop, matching
// offset_of(seek_time(time_ns)).
uint64_t RecordingReader::locate_time(uint64_t time_ns) {
    // lo: a record's start with every record before it earlier than time_ns;
    // the first record starting at or after hi, if any, is not earlier.
    uint64_t lo = header_length_;
    uint64_t hi = source_->size();
    constexpr uint64_t kWalkWindow = 64 * 1024;
    while (lo < hi && hi - lo > kWalkWindow) {
        const uint64_t mid = lo + (hi - lo) / 2;
        const Entry found = probe(mid);
        if (found.length == 0 || found.time_ns >= time_ns)
            hi = mid;
        else
            lo = found.offset + found.length;
    }
    Record r;
    uint64_t at = lo;
    for (;;) {
        uint64_t next = at;
        const ReadStatus s = read_at(at, r, next);
        if ((s != ReadStatus::record && s != ReadStatus::unknown_kind) || r.time_ns >= time_ns)
            return at;
        at = next;
    }
}

// Walks the whole file first; the status can later turn corrupt if read_entry finds a bad record
// in the middle.
Status RecordingReader::tail_status() {
    index_to(std::numeric_limits<size_t>::max());
    return tail_;
}

uint64_t RecordingReader::readable_end() {
    index_to(std::numeric_limits<size_t>::max());
    // With no records, the readable part ends at the header.
    return index_.empty() ? header_length_ : index_.back().offset + index_.back().length;
}

// Writer.

std::unique_ptr<RecordingWriter> RecordingWriter::create(std::unique_ptr<ByteSink> sink,
                                                         const Header &header, std::string &error) {
    // The header is checked before anything is written, so a bad header leaves the sink untouched.
    error = check_header(header);
    if (!error.empty())
        return nullptr;
    const std::vector<uint8_t> bytes = encode_header(header);
    // A header that cannot be written whole gives no writer, only the sink's error.
    error = sink->write(bytes);
    if (!error.empty())
        return nullptr;
    std::unique_ptr<RecordingWriter> writer(new RecordingWriter());
    writer->sink_ = std::move(sink);
    writer->written_ = bytes.size();
    // Room for the longest frame, so appending a frame allocates nothing.
    writer->buffer_.reserve(record_length(2048));
    return writer;
}

std::unique_ptr<RecordingWriter> RecordingWriter::create_file(const std::filesystem::path &path,
                                                              const Header &header,
                                                              std::string &error) {
    // Checking here, before create_file_sink opens the path, keeps an invalid header from creating
    // or truncating the file.
    error = check_header(header);
    if (!error.empty())
        return nullptr;
    std::unique_ptr<ByteSink> sink = create_file_sink(path, error);
    return sink ? create(std::move(sink), header, error) : nullptr;
}

std::string RecordingWriter::append(uint64_t time_ns, Kind kind, std::span<const uint8_t> payload) {
    return append_kind(time_ns, static_cast<uint16_t>(kind), payload);
}

std::string RecordingWriter::append_kind(uint64_t time_ns, uint16_t kind,
                                         std::span<const uint8_t> payload) {
    // After one failed write, every later append returns that same error without writing.
    if (!failure_.empty())
        return failure_;
    // A refused payload returns an error but is not kept in failure_, so the writer can still
    // append later records.
    if (!payload_fits_kind(kind, payload))
        return std::string("a ") + kind_name(kind) + " record cannot hold these " +
               std::to_string(payload.size()) + " bytes";
    // Clamps the time so times never go back: appending 500, 300, 700 stores 500, 500, 700.
    time_ns = std::max(time_ns, last_time_ns_);
    buffer_.resize(record_length(payload.size()));
    encode_record(time_ns, kind, payload, buffer_.data());
    // The whole record goes to the sink in one write; last_time_ns_ and written_ change only after
    // it succeeds.
    std::string error = sink_->write(buffer_);
    if (!error.empty()) {
        failure_ = error;
        return error;
    }
    last_time_ns_ = time_ns;
    written_ += buffer_.size();
    return {};
}

std::string RecordingWriter::flush() {
    if (!failure_.empty())
        return failure_;
    return sink_->flush();
}

}  // namespace qdr615control::recording
