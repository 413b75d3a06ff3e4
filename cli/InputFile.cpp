#include "cli/InputFile.h"

#include "model/LibraryFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("no such file");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case ENOTDIR:
        return QStringLiteral("a part of the path is not a folder");
    case ELOOP:
        return QStringLiteral("too many links");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    default:
        return QString::fromLocal8Bit(std::strerror(error)).toLower();
    }
}

} // namespace

bool InputFile::open(const QString &path, qint64 maxBytes, QFile *file, QString *reason)
{
    if (path.isEmpty()) {
        *reason = QStringLiteral("no file name");
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = errnoReason(errno);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        *reason = errnoReason(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(info.st_mode))
        *reason = QStringLiteral("a folder, not a file");
    else if (!S_ISREG(info.st_mode))
        *reason = QStringLiteral("not a regular file");
    else if (info.st_size > maxBytes)
        *reason = maxBytes >= 1024 * 1024
                      ? QStringLiteral("too large (more than %1 MB)").arg(maxBytes / (1024 * 1024))
                      : QStringLiteral("too large (more than %1 kB)").arg(maxBytes / 1024);
    if (!S_ISREG(info.st_mode) || info.st_size > maxBytes) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *reason = errnoReason(errno);
        ::close(fd);
        return false;
    }
    return true;
}

QString InputFile::libraryProblem(const QString &path)
{
    if (!LibraryFile::hasSuffix(path))
        return QStringLiteral("not a library file (the name must end in .%1)")
            .arg(QLatin1String(LibraryFile::kSuffix));
    QFile file;
    QString reason;
    if (!open(path, kMaxLibraryBytes, &file, &reason))
        return reason;
    QByteArray records;
    if (LibraryFile::read(file, &records))
        return QString();
    file.seek(0);
    if (!file.read(LibraryFile::kContainerSize).startsWith(QByteArrayLiteral("KORVEL-QBNK\0")))
        return QStringLiteral("not a library file");
    return QStringLiteral("damaged library data, or no performance in it");
}
