/*
 * Parses a compiled type library's bytes into a Library. Reader checks the header, builds a table
 * of segment offsets from the directory, and then decodes each type description with its function
 * and variable records. Names, help strings and GUIDs are resolved through those segments. Every
 * read goes through Bytes, which throws Malformed on any range outside the buffer. read() turns
 * that into nullopt, so a damaged file gives no result rather than a partial one. library() must
 * fill segment_ before any name, string or GUID lookup.
 */
#include "typelib_file.h"

#include <cstdio>
#include <cstring>

namespace typelib_file {
namespace {

// Thrown on any out-of-range read or unexpected encoding and caught only in read().
struct Malformed {};

// Little-endian reads that refuse any byte outside the file.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    // Builds the value from the highest byte down, so bytes_[at] ends up least significant: bytes
    // 01 02 03 04 read as 0x04030201.
    std::uint32_t u32(std::int64_t at) const {
        check(at, 4);
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<std::uint8_t>(bytes_[at + i]);
        return value;
    }
    std::int32_t i32(std::int64_t at) const { return static_cast<std::int32_t>(u32(at)); }
    std::uint16_t u16(std::int64_t at) const {
        check(at, 2);
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes_[at]) |
                                          static_cast<std::uint8_t>(bytes_[at + 1]) << 8);
    }
    std::string text(std::int64_t at, std::int64_t size) const {
        check(at, size);
        return std::string(bytes_.substr(at, size));
    }

private:
    void check(std::int64_t at, std::int64_t size) const {
        // The 64-bit arithmetic keeps at + size from overflowing for any 32-bit offset taken from
        // the file, and negative offsets from signed fields are refused here.
        if (at < 0 || size < 0 || at + size > static_cast<std::int64_t>(bytes_.size()))
            throw Malformed{};
    }
    // Only a view: the caller's bytes must outlive this object and its Reader.
    std::string_view bytes_;
};

// Segments of the file, in the order of its directory.
enum Segment { type_infos = 0, references = 3, guids = 5, names = 7, strings = 8, count = 15 };
constexpr std::int64_t kHeaderSize = 0x54;
constexpr std::int64_t kTypeInfoSize = 0x64;
constexpr std::uint32_t kHelpDllFlag = 0x100;

class Reader {
public:
    explicit Reader(std::string_view file) : b_(file) {}

    Library library() {
        if (b_.u32(0) != 0x5446534D)
            throw Malformed{};  // "MSFT"
        const std::uint32_t varflags = b_.u32(0x14);
        const std::int64_t type_count = b_.i32(0x20);
        // The directory follows the fixed header, an extra 4-byte word when the help-DLL flag is
        // set, and one 4-byte entry per type. Each directory entry is 16 bytes, and its first word
        // is taken as the segment's offset.
        std::int64_t directory = kHeaderSize + (varflags & kHelpDllFlag ? 4 : 0) + 4 * type_count;
        for (int i = 0; i < count; ++i)
            segment_[i] = b_.i32(directory + 16 * i);

        Library lib;
        lib.guid = guid(b_.i32(0x08));
        lib.locale = b_.u32(0x0C);
        lib.syskind = varflags & 0xF;
        // The version word holds major in its low 16 bits and minor in its high 16: 0x00000001
        // gives version 1.0.
        lib.major = static_cast<std::uint16_t>(b_.u32(0x18) & 0xFFFF);
        lib.minor = static_cast<std::uint16_t>(b_.u32(0x18) >> 16);
        lib.flags = static_cast<std::uint16_t>(b_.u32(0x1C));
        lib.help = string(b_.i32(0x24));
        lib.name = name(b_.i32(0x38));
        lib.help_file = string(b_.i32(0x3C));
        for (std::int64_t i = 0; i < type_count; ++i)
            lib.types.push_back(type(segment_[type_infos] + i * kTypeInfoSize));
        return lib;
    }

private:
    std::string name(std::int32_t offset) const {
        // A negative offset means no entry and reads as an empty string; string() and guid() treat
        // it the same way.
        if (offset < 0)
            return {};
        const std::int64_t at = segment_[names] + offset;
        // A name record keeps its length in the low byte of its third word and its text from byte
        // 12.
        return b_.text(at + 12, b_.u32(at + 8) & 0xFF);
    }
    std::string string(std::int32_t offset) const {
        if (offset < 0)
            return {};
        const std::int64_t at = segment_[strings] + offset;
        // A help string is a 16-bit length followed by that many bytes.
        return b_.text(at + 2, b_.u16(at));
    }
    std::string guid(std::int32_t offset) const {
        if (offset < 0)
            return {};
        const std::int64_t at = segment_[guids] + offset;
        // 40 bytes hold the 19-character leading part with its terminator, and later each
        // two-digit byte.
        char text[40];
        std::snprintf(text, sizeof text, "%08X-%04X-%04X-", static_cast<unsigned>(b_.u32(at)),
                      b_.u16(at + 4), b_.u16(at + 6));
        std::string out = text;
        for (int i = 0; i < 8; ++i) {
            // The last eight bytes print as four hex digits, a dash, then twelve, which gives the
            // registry form without braces.
            if (i == 2)
                out += '-';
            std::snprintf(text, sizeof text, "%02X",
                          static_cast<unsigned>(b_.text(at + 8 + i, 1)[0] & 0xFF));
            out += text;
        }
        return out;
    }
    // A base type is stored in place; only those occur in this interface.
    static std::uint16_t base_type(std::int32_t data_type) {
        // A base type has its sign bit set and its variant type in the low 12 bits: 0x80000008
        // gives 8.
        if (data_type >= 0)
            throw Malformed{};
        return static_cast<std::uint16_t>(data_type & 0x0FFF);
    }

    Type type(std::int64_t at) const {
        Type t;
        t.kind = b_.u32(at) & 0xF;
        const std::int64_t members = b_.i32(at + 0x04);
        const std::uint32_t elements = b_.u32(at + 0x18);
        t.guid = guid(b_.i32(at + 0x2C));
        t.flags = static_cast<std::uint16_t>(b_.u32(at + 0x30));
        t.name = name(b_.i32(at + 0x34));
        t.help = string(b_.i32(at + 0x3C));
        const int implemented = static_cast<std::int16_t>(b_.u16(at + 0x4C));
        // Kind 5 is a coclass. Its interfaces form a chain of reference records, each holding the
        // other type's offset, its flags at +4 and the next record's offset at +12. A negative
        // offset ends the chain early.
        if (t.kind == 5) {
            std::int32_t ref = b_.i32(at + 0x54);
            for (int i = 0; i < implemented && ref >= 0; ++i) {
                const std::int64_t rec = segment_[references] + ref;
                const std::int64_t other = segment_[type_infos] + b_.i32(rec);
                t.implemented.push_back({name(b_.i32(other + 0x34)), b_.u32(rec + 4)});
                ref = b_.i32(rec + 12);
            }
        }
        // The element word packs the function count in its low 16 bits and the variable count in
        // its high 16.
        const std::int64_t functions = elements & 0xFFFF, variables = elements >> 16;
        if (functions + variables == 0)
            return t;

        // Records, then the DISPIDs, the name offsets and the record offsets.
        const std::int64_t records_size = b_.i32(members);
        // The member block opens with the total size of its records. The DISPID array follows the
        // records, one 4-byte entry per function then per variable, and the name-offset array
        // follows that.
        const std::int64_t ids = members + 4 + records_size;
        const std::int64_t name_offsets = ids + 4 * (functions + variables);
        std::int64_t record = members + 4;
        for (std::int64_t i = 0; i < functions; ++i) {
            // Each record's low 16 bits give its own size, which is how the loop steps to the next
            // record.
            const std::int64_t size = b_.u32(record) & 0xFFFF;
            Function f;
            f.dispid = b_.i32(ids + 4 * i);
            f.name = name(b_.i32(name_offsets + 4 * i));
            // The second half of a get/put pair may leave its name out.
            if (f.name.empty() && !t.functions.empty() && t.functions.back().dispid == f.dispid)
                f.name = t.functions.back().name;
            f.result = base_type(b_.i32(record + 4));
            // The invoke kind sits in bits 3 to 6 of the flags word.
            f.invoke_kind = static_cast<std::uint16_t>(b_.u32(record + 0x10) >> 3 & 0xF);
            const int params = static_cast<std::int16_t>(b_.u16(record + 0x14));
            // Any 4-byte words between the 0x18-byte fixed part and the 12-byte parameter entries
            // at the end are optional, and the help string is the second of them. A 0x2C-byte
            // record with one parameter has (44-24-12)/4 = 2 such words, so it has help.
            const std::int64_t optional = (size - 0x18 - 12 * params) / 4;
            if (optional >= 2)
                f.help = string(b_.i32(record + 0x18 + 4));
            for (int p = 0; p < params; ++p) {
                // Parameter entries fill the last 12*params bytes of the record, with the type at
                // +0 and the name offset at +4.
                const std::int64_t param = record + size - 12 * (params - p);
                f.params.push_back({name(b_.i32(param + 4)), base_type(b_.i32(param))});
            }
            t.functions.push_back(std::move(f));
            record += size;
        }
        for (std::int64_t i = 0; i < variables; ++i) {
            // A variable record also starts with its size. Its help is read only when the record
            // reaches past the second word after its 0x14-byte fixed part.
            const std::int64_t size = b_.u16(record);
            Variable v;
            v.dispid = b_.i32(ids + 4 * (functions + i));
            v.name = name(b_.i32(name_offsets + 4 * (functions + i)));
            v.type = base_type(b_.i32(record + 4));
            if (size >= 0x14 + 8)
                v.help = string(b_.i32(record + 0x14 + 4));
            t.variables.push_back(std::move(v));
            record += size;
        }
        return t;
    }

    Bytes b_;
    // Zero until library() reads the directory.
    std::int64_t segment_[count] = {};
};

}  // namespace

std::optional<Library> read(std::string_view bytes) {
    try {
        // A temporary Reader is enough: the parse is a single pass, and it returns a Library that
        // owns its strings.
        return Reader(bytes).library();
    } catch (const Malformed &) {
        return std::nullopt;
    }
}

}  // namespace typelib_file
