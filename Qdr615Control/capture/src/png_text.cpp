/*
 * Puts key/value text chunks into an existing PNG byte string right after its IHDR chunk, copying
 * every other byte unchanged, so the file's own chunks and their CRCs stay valid. ToLatin1 decides
 * for each pair whether a tEXt chunk will do or an iTXt chunk is needed. Chunk frames each one as
 * a big-endian length, the type, the data and a CRC from Crc, written with PutU32.
 */
#include "qdr615control/png_text.h"

#include <array>
#include <cstdint>

namespace qdr615control {
namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr size_t kSignatureSize = 8;
constexpr size_t kMaxKey = 79;

// The chunk CRC of the format: CRC-32 (polynomial 0xEDB88320) of type and data.
uint32_t Crc(const std::string &bytes) {
    // Built once on first use; each entry is the 8-step reflected remainder of its byte value.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The register starts at all ones and is inverted at the end, as the format's CRC-32 requires.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutU32(std::string &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Reads big-endian; the caller must make sure four bytes exist at `at`.
uint32_t GetU32(const std::string &in, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(in[at + i]);
    return v;
}

std::string Chunk(const std::string &type, const std::string &data) {
    std::string out;
    PutU32(out, static_cast<uint32_t>(data.size()));
    // The CRC covers type and data but not the length field.
    const std::string body = type + data;
    out += body;
    PutU32(out, Crc(body));
    return out;
}

// UTF-8 as Latin-1; false when a character lies beyond it (or the text is
// not UTF-8).
bool ToLatin1(const std::string &utf8, std::string &latin1) {
    latin1.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1.push_back(static_cast<char>(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            // Only leads C2 and C3 encode U+0080..U+00FF: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            latin1.push_back(static_cast<char>((c & 0x03) << 6 |
                                               (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
        } else {
            // Any other byte of 0x80 or above, including a stray continuation byte, ends the
            // conversion with a partial `latin1`, which the caller overwrites.
            return false;
        }
    }
    return true;
}

}  // namespace

std::string AddPngText(const std::string &png,
                       const std::vector<std::pair<std::string, std::string>> &texts) {
    // Signature, then IHDR: length 13, type, data, CRC.
    const size_t header_end = kSignatureSize + 4 + 4 + 13 + 4;
    // header_end is 8 + 4 + 4 + 13 + 4 = 33; the size test comes first so GetU32 and compare stay
    // inside the string.
    if (png.size() < header_end || png.compare(0, kSignatureSize, kSignature) != 0 ||
        GetU32(png, kSignatureSize) != 13 || png.compare(kSignatureSize + 4, 4, "IHDR") != 0) {
        return {};
    }
    std::string chunks;
    for (const auto &[key_utf8, value_utf8] : texts) {
        std::string key, value;
        if (key_utf8.empty())
            continue;
        if (ToLatin1(key_utf8, key) && ToLatin1(value_utf8, value)) {
            key.resize(std::min(key.size(), kMaxKey));
            chunks += Chunk("tEXt", key + '\0' + value);
        } else {
            // Keyword (Latin-1 where it can be), no compression, no
            // language, no translated keyword, then the UTF-8 text.
            if (!ToLatin1(key_utf8, key))
                key = key_utf8;
            key.resize(std::min(key.size(), kMaxKey));
            // The five zero bytes end the keyword, give compression flag 0 and method 0, and end
            // the empty language tag and translated keyword.
            chunks += Chunk("iTXt", key + '\0' + '\0' + '\0' + '\0' + '\0' + value_utf8);
        }
    }
    // With no usable texts `chunks` is empty and the result equals the input.
    return png.substr(0, header_end) + chunks + png.substr(header_end);
}

}  // namespace qdr615control
