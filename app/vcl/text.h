// Texts of the component layer: the toolkit's string on Linux, UTF-8 in a std::string on
// Windows (turned into UTF-16 at the system's calls). Helpers that read the same on both.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
#include <vector>
#else
#include <QString>
#include <QStringList>
#endif

namespace vcl {

#ifdef _WIN32
using String = std::string;
using StringList = std::vector<std::string>;
inline String FromUtf8(std::string_view text) {
    return String(text);
}
inline std::string ToUtf8(const String &text) {
    return text;
}
std::u16string ToUtf16(const String &text);
inline String IntToStr(long long value) {
    return std::to_string(value);
}
#else
using String = QString;
using StringList = QStringList;
inline String FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToUtf8(const String &text) {
    return text.toStdString();
}
inline std::u16string ToUtf16(const String &text) {
    return text.toStdU16String();
}
inline String IntToStr(long long value) {
    return QString::number(value);
}
#endif

}  // namespace vcl
