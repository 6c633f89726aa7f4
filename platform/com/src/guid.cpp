/*
 * Converts GUIDs between the four fields of Guid and their 36-character hyphenated text, with or
 * without braces, and hashes them for unordered containers. Parsing accepts hex digits in either
 * case. Printing uses upper case inside braces, so parse(to_string(g)) gives back g.
 */
#include "com/guid.h"

#include <cstdio>

namespace com {
namespace {

// -1 marks a character that is not a hex digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `text[at]`.
bool read_hex(std::string_view text, std::size_t at, int digits, std::uint64_t &value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = hex_value(text[at + i]);
        if (v < 0)
            return false;
        // Digits accumulate most significant first, so "1A" gives 0x1A. The length check in parse
        // keeps at + digits inside the text.
        value = value << 4 | static_cast<std::uint64_t>(v);
    }
    return true;
}

}  // namespace

std::optional<Guid> Guid::parse(std::string_view text) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return std::nullopt;
        text = text.substr(1, 36);
    }
    // The unbraced form has hyphens at 8, 13, 18 and 23; any other length fails.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-')
        return std::nullopt;
    Guid guid;
    std::uint64_t v = 0;
    if (!read_hex(text, 0, 8, v))
        return std::nullopt;
    guid.data1 = static_cast<std::uint32_t>(v);
    if (!read_hex(text, 9, 4, v))
        return std::nullopt;
    guid.data2 = static_cast<std::uint16_t>(v);
    if (!read_hex(text, 14, 4, v))
        return std::nullopt;
    guid.data3 = static_cast<std::uint16_t>(v);
    // The fourth group (19 to 22) and the fifth (24 to 35) hold the eight data4 bytes, two digits
    // each.
    static constexpr std::size_t kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!read_hex(text, kByteAt[i], 2, v))
            return std::nullopt;
        guid.data4[i] = static_cast<std::uint8_t>(v);
    }
    return guid;
}

std::string Guid::to_string() const {
    // 38 characters of braced text plus the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1,
                  data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return text;
}

}  // namespace com

std::size_t std::hash<com::Guid>::operator()(const com::Guid &guid) const noexcept {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a over the 16 bytes
    // Each field is fed least significant byte first, so the hash depends only on the field values
    // and not on struct layout or padding.
    auto mix = [&h](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            h ^= (value >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    };
    mix(guid.data1, 4);
    mix(guid.data2, 2);
    mix(guid.data3, 2);
    for (std::uint8_t b : guid.data4)
        mix(b, 1);
    return static_cast<std::size_t>(h);
}
