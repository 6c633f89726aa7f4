// Files written whole or not at all: the bytes go to a temporary file in the
// target's folder, which replaces the target only once everything is written.
// A symlink is followed to its final target, which is what gets replaced; an
// existing FIFO or character device, and "-" (standard output), are written
// directly instead; anything else that is not a regular file is refused.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qdr615control {

// Empty on success, else why it failed; on failure no file is left behind and
// a replaced file keeps its mode. `path` is the name as the system takes it:
// bytes, in whatever encoding the user's files are named.
QString WriteFileAtomically(const QByteArray &path, const QByteArray &bytes);
// The same for a name the user picked in the toolkit (encoded as the toolkit does).
QString WriteFileAtomically(const QString &path, const QByteArray &bytes);
// The image as PNG, likewise.
QString WritePngAtomically(const QByteArray &path, const QImage &image);
QString WritePngAtomically(const QString &path, const QImage &image);

// A command-line argument as text without losing any byte: UTF-8 is decoded,
// each byte that is not part of valid UTF-8 becomes U+DC80..U+DCFF.
QString ArgumentText(const char *argument);
// The bytes ArgumentText was given back, for a name taken from the command line.
QByteArray ArgumentBytes(const QString &text);

}  // namespace qdr615control
