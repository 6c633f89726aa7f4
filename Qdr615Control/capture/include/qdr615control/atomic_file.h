// Files written whole or not at all: the bytes go to a temporary file in the
// target's folder, which replaces the target only once everything is written.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qdr615control {

// Empty on success, else why it failed; on failure no file is left behind.
QString WriteFileAtomically(const QString &path, const QByteArray &bytes);
// The image as PNG, likewise.
QString WritePngAtomically(const QString &path, const QImage &image);

}  // namespace qdr615control
