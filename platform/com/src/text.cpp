// UTF-8 <-> UTF-16 for text crossing into and out of Automation strings.
#include "com/variant.h"

namespace com {
namespace {

// U+FFFD replaces each ill-formed byte and each unpaired surrogate.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `at`, advancing it; ill-formed input yields U+FFFD and
// consumes one byte.
char32_t decode_utf8(std::string_view text, std::size_t &at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // ASCII takes one byte. Otherwise the lead byte's high bits give the sequence length and the
    // lowest value that length may encode; for example, 0xE2 is 1110xxxx, meaning three bytes,
    // payload bits 0x02 and minimum 0x800.
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        ++at;
        return kReplacement;
    }
    // A sequence cut off by the end of text consumes only its lead byte, so the bytes after it are
    // decoded afresh.
    if (at + length > text.size()) {
        ++at;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return kReplacement;
        }
        cp = cp << 6 | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values past U+10FFFF,
    // and encoded surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return kReplacement;
    }
    at += length;
    return cp;
}

// narrow passes only values up to U+10FFFF with surrogates already replaced. For example, U+20AC
// gives E2 82 AC.
void encode_utf8(char32_t cp, std::string &out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// One unit per byte is enough, because no UTF-8 sequence yields more UTF-16 units than it has
// bytes.
std::u16string widen(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t cp = decode_utf8(utf8, at);
        // For example, U+1F600 minus 0x10000 is 0xF600, which gives the high unit D83D and the low
        // unit DE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// A high surrogate followed by a low one combines into one code point, and any other surrogate
// becomes U+FFFD. The reserve is only a starting size; non-ASCII text grows past it.
std::string narrow(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;  // unpaired surrogate
        }
        encode_utf8(cp, out);
    }
    return out;
}

}  // namespace com
