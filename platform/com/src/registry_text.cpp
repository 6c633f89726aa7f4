/*
 * Converts between the registry file's text and RegistryContent. parse_registry splits on
 * newlines, strips a trailing carriage return and skips blank and '#' lines. It keeps only
 * well-formed class, progid and typelib records, in file order, and drops malformed lines without
 * an error. format_registry writes a header comment, then all classes, all progids and all type
 * libraries, one tab-separated line each, in the field order parse_line reads. A round trip
 * therefore keeps every parsed entry, but not other lines or the original interleaving of kinds.
 */
#include "registry_text.h"

#include <charconv>
#include <optional>

namespace com {
namespace {

// At least one field is always returned, so f[0] in parse_line exists even for an empty line.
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

// Succeeds only when the whole non-empty text is a number within T's range.
template <class T>
std::optional<T> number(std::string_view text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

bool absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// A wrong field count or an unparseable field drops just this line.
void parse_line(std::string_view line, RegistryContent &out) {
    const std::vector<std::string_view> f = split(line, '\t');
    if (f[0] == "class" && f.size() == 7) {
        auto clsid = Guid::parse(f[1]);
        auto misc = number<std::uint32_t>(f[4]);
        auto bitmap = number<std::uint32_t>(f[5]);
        if (clsid && absolute(f[2]) && misc && bitmap)
            out.classes.push_back(
                {*clsid, std::string(f[2]), std::string(f[3]), *misc, *bitmap, std::string(f[6])});
    } else if (f[0] == "progid" && f.size() == 3) {
        auto clsid = Guid::parse(f[2]);
        if (clsid && !f[1].empty())
            out.progids.push_back({std::string(f[1]), *clsid});
    } else if (f[0] == "typelib" && f.size() == 5) {
        auto libid = Guid::parse(f[1]);
        // The version must be exactly two dot-separated parts, such as "2.1".
        const std::vector<std::string_view> version = split(f[2], '.');
        if (!libid || version.size() != 2 || !absolute(f[3]))
            return;
        auto major = number<std::uint16_t>(version[0]);
        auto minor = number<std::uint16_t>(version[1]);
        if (major && minor)
            out.type_libraries.push_back(
                {*libid, *major, *minor, std::string(f[3]), std::string(f[4])});
    }
}

}  // namespace

bool valid_field(std::string_view field) {
    // The length of 4 puts the NUL into the searched set.
    return field.find_first_of(std::string_view("\t\n\r\0", 4)) == std::string_view::npos;
}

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

// Fields are written unescaped. Registry checks them with valid_field before storing, so every
// line reads back as the same entry.
std::string format_registry(const RegistryContent &content) {
    std::string text = "# qdr615 component registry: see platform/com/include/com/registry.h\n";
    for (const ClassEntry &c : content.classes) {
        text += "class\t" + c.clsid.to_string() + '\t' + c.module_path + '\t' + c.threading_model +
                '\t' + std::to_string(c.misc_status) + '\t' + std::to_string(c.toolbox_bitmap) +
                '\t' + c.user_type_name + '\n';
    }
    for (const ProgIdEntry &p : content.progids)
        text += "progid\t" + p.progid + '\t' + p.clsid.to_string() + '\n';
    for (const TypeLibraryEntry &t : content.type_libraries) {
        text += "typelib\t" + t.libid.to_string() + '\t' + std::to_string(t.major) + '.' +
                std::to_string(t.minor) + '\t' + t.module_path + '\t' + t.name + '\n';
    }
    return text;
}

}  // namespace com
