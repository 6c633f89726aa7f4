// The whole-file writer with Qt's types, for the Linux control and tools;
// the writing itself is the system's side (posix/atomic_file.cpp).
#include <QBuffer>
#include <QFile>
#include <cstring>

#include "qdr615control/atomic_file.h"

namespace qdr615control {

// Passes the name's bytes and the data to WriteWholeFile as they are, so any byte a file name may
// hold reaches the system. The returned reason is decoded with the local 8-bit encoding, and an
// empty reason becomes an empty QString, which means success.
QString WriteFileAtomically(const QByteArray &path, const QByteArray &bytes) {
    return QString::fromLocal8Bit(
        WriteWholeFile(path.toStdString(), std::string(bytes.constData(), bytes.size())));
}

QString WriteFileAtomically(const QString &path, const QByteArray &bytes) {
    // QFile::encodeName gives the byte form of the name that the system's calls take.
    return WriteFileAtomically(QFile::encodeName(path), bytes);
}

QString WritePngAtomically(const QByteArray &path, const QImage &image) {
    // The whole picture is encoded in memory first, so a failed encode touches no file. Only
    // finished PNG bytes go through the whole-file write.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return QStringLiteral("the picture could not be encoded as PNG");
    }
    return WriteFileAtomically(path, png);
}

QString WritePngAtomically(const QString &path, const QImage &image) {
    return WritePngAtomically(QFile::encodeName(path), image);
}

// Decodes valid UTF-8 as text. Each byte that starts no valid sequence becomes the single unit
// 0xDC00 plus that byte, so ArgumentBytes can return the exact bytes. For example, Latin-1
// "caf\xe9.csv" gives "caf", then U+DCE9, then ".csv".
QString ArgumentText(const char *argument) {
    QString text;
    const auto *bytes = reinterpret_cast<const unsigned char *>(argument);
    const size_t size = std::strlen(argument);
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        char32_t code = 0;
        size_t length = 0;
        char32_t least = 0;
        // The lead byte sets the length of the sequence and the smallest code point that length
        // may carry. Bytes 0x80–0xBF and 0xF8–0xFF leave the length at 0 and so count as invalid.
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            length = 2;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            length = 4;
            least = 0x10000;
        }
        bool valid = length > 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 AF decodes to 0x2F, below 0x80), values past 0x10FFFF, and
        // encoded surrogates (ED A0 80 is 0xD800).
        valid = valid && code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            // An ASCII lead is always valid, so escapes fall in 0xDC80–0xDCFF. Only the lead byte
            // is consumed, and the bytes after it are decoded again on their own.
            text.append(QChar(static_cast<char16_t>(0xDC00 + lead)));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(code)));
            text.append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(static_cast<char16_t>(code)));
        }
        i += length;
    }
    return text;
}

QByteArray ArgumentBytes(const QString &text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        char32_t code = unit;
        // An escaped unit gives back its byte, so 0xDCE9 becomes 0xE9. Decoding never yields a
        // real code point in this range, because surrogates are refused.
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes.append(static_cast<char>(unit - 0xDC00));
            continue;
        }
        // A high surrogate followed by a low one is joined into one code point, and both units are
        // consumed.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate outside the escape range becomes U+FFFD, so the UTF-8 output stays
            // valid.
            code = 0xFFFD;
        }
        const char32_t one[1] = {code};
        bytes.append(QString::fromUcs4(one, 1).toUtf8());
    }
    return bytes;
}

}  // namespace qdr615control
