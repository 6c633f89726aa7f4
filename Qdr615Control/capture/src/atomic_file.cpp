#include "qdr615control/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace qdr615control {
namespace {

QString Reason(const char *step, int error) {
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(step),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

// Every byte, or the reason why not: a short write (a full disk, a size
// limit) is a failure, not a smaller file.
QString WriteAll(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Reason("write", errno);
        }
        if (n == 0) {
            return Reason("write", ENOSPC);
        }
        data += n;
        left -= n;
    }
    return {};
}

}  // namespace

// Written by hand rather than with QSaveFile, which commits a file cut short
// when the system takes only part of a write.
QString WriteFileAtomically(const QString &path, const QByteArray &bytes) {
    const QFileInfo target(path);
    if (target.isDir()) {
        return QStringLiteral("%1 is a folder").arg(path);
    }
    static std::atomic<unsigned> counter{0};
    const QByteArray final_name = QFile::encodeName(target.absoluteFilePath());
    QByteArray temp_name;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp_name = QFile::encodeName(
            target.absolutePath() + "/." + target.fileName() +
            QStringLiteral(".%1-%2.tmp").arg(::getpid()).arg(counter.fetch_add(1)));
        // The mode follows the user's umask, as for any new file.
        fd = ::open(temp_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0666);
        if (fd < 0 && errno != EEXIST) {
            return Reason("create", errno);
        }
    }
    if (fd < 0) {
        return Reason("create", EEXIST);
    }
    QString error = WriteAll(fd, bytes);
    if (error.isEmpty() && ::fsync(fd) != 0) {
        error = Reason("sync", errno);
    }
    if (::close(fd) != 0 && error.isEmpty()) {
        error = Reason("close", errno);
    }
    if (error.isEmpty() && ::rename(temp_name.constData(), final_name.constData()) != 0) {
        error = Reason("rename", errno);
    }
    if (!error.isEmpty()) {
        ::unlink(temp_name.constData());
    }
    return error;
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
