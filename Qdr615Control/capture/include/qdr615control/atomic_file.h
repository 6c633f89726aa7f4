// Files written whole or not at all: the bytes go to a temporary file with a
// name of its own in the target's folder, which replaces the target only once
// everything is written; no other file there is touched. On Linux a symlink is
// followed to its final target, which is what gets replaced; an existing FIFO
// or character device, and "-" (standard output), are written directly
// instead; anything else that is not a regular file is refused.
#pragma once

#include <string>

#if !defined(_WIN32)
#include <QByteArray>
#include <QImage>
#include <QString>
#endif

namespace qdr615control {

// Empty on success, else why it failed; on failure no file is left behind and
// a replaced file keeps its mode. `path` is the name as the system takes it:
// on Linux bytes, in whatever encoding the user's files are named; on Windows
// UTF-8.
std::string WriteWholeFile(const std::string &path, const std::string &bytes);

#if !defined(_WIN32)
// The same with Qt's types, for the Linux control and tools.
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
#endif

}  // namespace qdr615control
