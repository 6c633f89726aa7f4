#include "qdr615control/atomic_file.h"

#include <QBuffer>
#include <QSaveFile>

namespace qdr615control {

QString WriteFileAtomically(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // Never write through to the target when the folder refuses a temporary
    // file: that would leave a partial file on failure.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return {};
}

QString WritePngAtomically(const QString &path, const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return QStringLiteral("the picture could not be encoded as PNG");
    }
    return WriteFileAtomically(path, png);
}

}  // namespace qdr615control
