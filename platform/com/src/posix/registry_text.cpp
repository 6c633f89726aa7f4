/*
 * Parses and writes the registry's tab-separated line format, and edits the raw file text while
 * keeping the lines it does not target. parse_registry splits the text on newlines, drops a
 * trailing carriage return, and skips blank and '#' lines. It passes each remaining line to
 * parse_line, which appends only well-formed class, progid and typelib records to RegistryContent,
 * in file order. The *_line functions emit the field layout that parse_line reads, each ending in
 * a newline. RegistryLines keeps every raw line with its own ending, so remove_if and append
 * change only their targets and text() rebuilds the rest byte for byte.
 */
#include "registry_text.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace com {
namespace {

// The result always has at least one field. An empty input gives one empty field, and "a\t\tb"
// gives "a", "", "b". Once no separator remains, end is npos and substr takes the rest of the
// line.
std::vector<std::string_view> split(std::string_view line, char sep) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(sep, start);
        fields.push_back(line.substr(start, end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

// Accepts only text that is entirely a number of T. Trailing characters, an empty string or a
// value outside T's range give nullopt, so "12x" and, for uint16_t, "70000" both fail. from_chars
// also rejects a leading '+' or whitespace.
template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A module path only has to start with '/'; nothing else about it is checked.
bool absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// Unknown kinds, wrong field counts and fields that fail to parse are dropped silently, so one bad
// line does not stop the rest of the file from loading. f[0] always exists because split never
// returns an empty vector.
void parse_line(std::string_view line, RegistryContent &out) {
    const std::vector<std::string_view> f = split(line, '\t');
    // The field order is kind, clsid, module path, threading model, misc status, toolbox bitmap
    // and user type name. The threading model and user type name are taken as they stand, empty
    // included.
    if (f[0] == "class" && f.size() == 7) {
        auto clsid = Guid::parse(f[1]);
        auto misc = number<std::uint32_t>(f[4]);
        auto bitmap = number<std::uint32_t>(f[5]);
        if (clsid && absolute(f[2]) && misc && bitmap)
            out.classes.push_back(
                {*clsid, std::string(f[2]), std::string(f[3]), *misc, *bitmap, std::string(f[6])});
    } else if (f[0] == "progid" && f.size() == 3) {
        // A progid line is kind, name, clsid; an empty name is rejected.
        auto clsid = Guid::parse(f[2]);
        if (clsid && !f[1].empty())
            out.progids.push_back({std::string(f[1]), *clsid});
    } else if (f[0] == "typelib" && f.size() == 5) {
        // A typelib line is kind, libid, "major.minor", module path, name. For example, "1.0"
        // splits into "1" and "0", while "1" or "1.0.2" has the wrong part count and the line is
        // skipped.
        auto libid = Guid::parse(f[1]);
        const std::vector<std::string_view> version = split(f[2], '.');
        if (!libid || version.size() != 2 || !absolute(f[3]))
            return;
        // Each version part must fit in 16 bits, so "65536.0" is dropped.
        auto major = number<std::uint16_t>(version[0]);
        auto minor = number<std::uint16_t>(version[1]);
        if (major && minor)
            out.type_libraries.push_back(
                {*libid, *major, *minor, std::string(f[3]), std::string(f[4])});
    }
}

}  // namespace

// The explicit length of 4 is what puts the NUL into the searched set; a plain literal would end
// before it.
bool valid_field(std::string_view field) {
    return field.find_first_of(std::string_view("\t\n\r\0", 4)) == std::string_view::npos;
}

// CRLF files are accepted by removing the '\r' left over after splitting on '\n'. A final line
// without a newline is still parsed, and a trailing newline yields a last empty line, which is
// skipped.
RegistryContent parse_registry(std::string_view text) {
    RegistryContent content;
    for (std::string_view line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        parse_line(line, content);
    }
    return content;
}

// Fields are written in the order parse_line reads them, without escaping, so a field containing a
// tab or line break would not read back as the same entry.
std::string class_line(const ClassEntry &c) {
    return "class\t" + c.clsid.to_string() + '\t' + c.module_path + '\t' + c.threading_model +
           '\t' + std::to_string(c.misc_status) + '\t' + std::to_string(c.toolbox_bitmap) + '\t' +
           c.user_type_name + '\n';
}

std::string progid_line(std::string_view progid, const Guid &clsid) {
    return "progid\t" + std::string(progid) + '\t' + clsid.to_string() + '\n';
}

// The version is written as decimal major.minor, matching the split on '.' in parse_line.
std::string type_library_line(const TypeLibraryEntry &t) {
    return "typelib\t" + t.libid.to_string() + '\t' + std::to_string(t.major) + '.' +
           std::to_string(t.minor) + '\t' + t.module_path + '\t' + t.name + '\n';
}

// Each line is cut after its '\n' and keeps it, so joining lines_ gives back text exactly, and any
// '\r' stays inside its line. Empty text yields no lines.
RegistryLines::RegistryLines(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines_.emplace_back(text.substr(start, next - start));
        start = next;
    }
}

// The line ending is stripped only for matching. Comment and blank lines are never offered to
// match, so they always survive. The views given to match point into the stored strings and are
// only valid during the call.
std::size_t RegistryLines::remove_if(const std::function<bool(const Fields &)> &match) {
    return std::erase_if(lines_, [&](const std::string &line) {
        std::string_view body = line;
        if (body.ends_with('\n'))
            body.remove_suffix(1);
        if (body.ends_with('\r'))
            body.remove_suffix(1);
        if (body.empty() || body.front() == '#')
            return false;
        return match(split(body, '\t'));
    });
}

// If the current last line has no newline, one is added first so the new line does not run into
// it. The caller supplies the new line's own ending, for example via class_line.
void RegistryLines::append(std::string line) {
    if (!lines_.empty() && !lines_.back().ends_with('\n'))
        lines_.back() += '\n';
    lines_.push_back(std::move(line));
}

// Lines are joined unchanged; with no edits, the result equals the text passed to the constructor.
std::string RegistryLines::text() const {
    std::string out;
    for (const std::string &line : lines_)
        out += line;
    return out;
}

}  // namespace com
