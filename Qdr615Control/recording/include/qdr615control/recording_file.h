// Reading and writing recording files (.qdrec) on the pure format of
// recording_format.h. The bytes come from a ByteSource and go to a ByteSink,
// thin seams over a file (standard C++ and C I/O only) or memory.
//
// Reader: opening reads the header only. Records are found by walking their
// 20-byte heads with large reads (a lazy index: offset, time and kind of each
// record); a record's CRC is checked when it is read, and at the end of the
// walk the last records are checked backwards until one is whole. The
// readable recording ends before the first record that is torn or corrupt.
// A first seek by time need not wait for the walk: locate_time searches byte
// offsets, and read_at reads on from there. A reader is used by one thread
// at a time.
// Writer: each record goes to the system in one write; no thread, no queue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qdr615control/recording_format.h"

namespace qdr615control::recording {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The bytes there are, fixed when the source was opened.
    virtual uint64_t size() const = 0;
    // Fills `out` from `offset` (fewer bytes only past the end): the count, or
    // -1 with `error` set to the system's words.
    virtual int64_t read_at(uint64_t offset, std::span<uint8_t> out, std::string &error) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // All of `bytes` in one call to the system: empty, or the system's words.
    virtual std::string write(std::span<const uint8_t> bytes) = 0;
    virtual std::string flush() = 0;
};

// A file opened for reading; null with `error` set when it cannot be.
std::unique_ptr<ByteSource> open_file_source(const std::filesystem::path &path, std::string &error);
// Bytes held in memory (tests, fuzzing).
std::unique_ptr<ByteSource> memory_source(std::vector<uint8_t> bytes);
// A file created (or emptied) for writing, unbuffered.
std::unique_ptr<ByteSink> create_file_sink(const std::filesystem::path &path, std::string &error);

struct Record {
    uint64_t time_ns = 0;
    uint16_t kind = 0;
    std::vector<uint8_t> payload;
};

enum class ReadStatus {
    record,        // `out` holds the record
    unknown_kind,  // a whole record of a kind this version skips; `out` holds time and kind
    end,           // past the last whole record
    corrupt,       // this record's CRC or payload is bad: the recording now ends before it
    io_error,      // the system could not read; error() says why
};

class RecordingReader {
public:
    // Reads the header and nothing more; null with `error` set (a newer major
    // version, not a recording, damaged, unreadable) otherwise.
    static std::unique_ptr<RecordingReader> open(std::unique_ptr<ByteSource> source,
                                                 std::string &error);
    static std::unique_ptr<RecordingReader> open_file(const std::filesystem::path &path,
                                                      std::string &error);

    const Header &header() const { return header_; }
    // Where the first record starts.
    uint32_t header_length() const { return header_length_; }

    // Records of every kind in the readable recording (walks to the end on the first call).
    size_t record_count();
    // Record `index`, counting records of every kind in order.
    ReadStatus read(size_t index, Record &out);
    // The next record of a known kind from `cursor` on (start at 0); the
    // cursor moves past it. False at the end, on corruption or an I/O error.
    bool next(size_t &cursor, Record &out);
    // Index of the first record whose time is at or after `time_ns`;
    // record_count() when there is none.
    size_t seek_time(uint64_t time_ns);
    // Time of record `index` and where it starts, from the index, without reading it.
    uint64_t time_of(size_t index);
    uint64_t offset_of(size_t index);

    // Without the index, for a quick first seek in a long recording: where the
    // first record whose time is at or after `time_ns` starts, or where the
    // readable recording ends. A binary search over byte offsets; each probe
    // takes the first record head after it whose marker, length and CRC hold,
    // and a short walk of whole records ends it. In a damaged recording it
    // may stop at the damage.
    uint64_t locate_time(uint64_t time_ns);
    // The record starting at `offset` (as locate_time or offset_of give), and
    // in `next` where the one after it starts. The index is not touched:
    // corrupt and end say only that no whole record starts there.
    ReadStatus read_at(uint64_t offset, Record &out, uint64_t &next);

    // How the readable recording ends, once walked to the end (record_count()):
    // whole when the file ends after its last record, torn when it ends inside
    // one, corrupt when a damaged record ends it.
    Status tail_status();
    // Byte offset where the readable recording ends.
    uint64_t readable_end();
    // The system's words for the last io_error.
    const std::string &error() const { return error_; }

private:
    struct Entry {
        uint64_t offset;
        uint64_t time_ns;
        uint16_t kind;
        uint32_t length;
    };
    RecordingReader() = default;
    // Walks record heads until the index holds `count` records or the walk ends.
    bool index_to(size_t count);
    void walk_ended(Status how, uint64_t offset);
    bool read_bytes(uint64_t offset, std::span<uint8_t> out);
    ReadStatus read_entry(size_t index, Record &out);
    // Drops the index from `index` on: the recording ends there.
    void end_at(size_t index, Status how);
    // The first record starting in [from, from + kRecordMaxLength) that is
    // whole by its CRC: its offset, time and length (length 0: none).
    Entry probe(uint64_t from);

    std::unique_ptr<ByteSource> source_;
    Header header_;
    uint32_t header_length_ = 0;
    std::vector<Entry> index_;
    uint64_t walk_offset_ = 0;  // next record head to look at
    bool walk_done_ = false;
    Status tail_ = Status::whole;
    std::vector<uint8_t> walk_buffer_;
    std::vector<uint8_t> record_buffer_;
    std::string error_;
};

class RecordingWriter {
public:
    // Writes the header; null with `error` set (the system's words, or a
    // header that cannot be written) otherwise.
    static std::unique_ptr<RecordingWriter> create(std::unique_ptr<ByteSink> sink,
                                                   const Header &header, std::string &error);
    static std::unique_ptr<RecordingWriter> create_file(const std::filesystem::path &path,
                                                        const Header &header, std::string &error);

    // Appends one record whole with one write: empty, or why not. A payload the
    // kind cannot carry is refused and the writer goes on; a failed write
    // (say a full disk) gives the system's words, and every later append gives
    // them again: the file reads back to its last whole record. A time before
    // the previous record's is written as that one's, so times never go back.
    std::string append(uint64_t time_ns, Kind kind, std::span<const uint8_t> payload);
    // Any kind number, for tools and tests of newer kinds.
    std::string append_kind(uint64_t time_ns, uint16_t kind, std::span<const uint8_t> payload);
    std::string flush();
    // Bytes written so far, header included.
    uint64_t bytes_written() const { return written_; }
    // The failed write's words; empty while every write has succeeded.
    const std::string &failure() const { return failure_; }

private:
    RecordingWriter() = default;
    std::unique_ptr<ByteSink> sink_;
    std::vector<uint8_t> buffer_;
    uint64_t last_time_ns_ = 0;
    uint64_t written_ = 0;
    std::string failure_;
};

}  // namespace qdr615control::recording
