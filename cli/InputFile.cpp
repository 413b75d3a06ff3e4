/*
 * Opens a named file for reading only after checking, on the opened descriptor, that it is a
 * regular file within a byte bound. Each refusal becomes either a lower-case reason or a
 * LibraryProblem. Both public methods go through openChecked, which opens non-blocking and
 * inspects the file with fstat. It then hands the descriptor to the QFile, which owns and closes
 * it from then on.
 */
#include "cli/InputFile.h"

#include "model/LibraryFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file was not opened: a system error, or what it is when it is no regular file of
// the size allowed.
enum class Refusal { None, SystemError, Folder, NotRegular, TooLarge };

// Returns None only when *file has taken the descriptor; otherwise the descriptor is closed here,
// and *error is set only for SystemError.
Refusal openChecked(const QString &path, qint64 maxBytes, QFile *file, int *error)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return Refusal::SystemError;
    }
    struct stat info;
    Refusal refusal = Refusal::None;
    if (::fstat(fd, &info) != 0) {
        *error = errno;
        refusal = Refusal::SystemError;
    } else if (S_ISDIR(info.st_mode)) {
        refusal = Refusal::Folder;
    } else if (!S_ISREG(info.st_mode)) {
        refusal = Refusal::NotRegular;
    } else if (info.st_size > maxBytes) {
        refusal = Refusal::TooLarge;
    } else {
        // Blocking mode is restored before QFile gets the descriptor; if fcntl or the QFile open
        // fails, the errno left at that point is reported.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
            file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return Refusal::None;
        *error = errno;
        refusal = Refusal::SystemError;
    }
    ::close(fd);
    return refusal;
}

// Why a file cannot be read, after "Cannot read "in.syx": ".
QString errnoReason(int error)
{
    switch (error) {
    case ENOENT:
        return QCoreApplication::translate("InputFile", "no such file");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("InputFile", "permission denied");
    case ENOTDIR:
        return QCoreApplication::translate("InputFile", "a part of the path is not a folder");
    case ELOOP:
        return QCoreApplication::translate("InputFile", "too many links");
    case ENAMETOOLONG:
        return QCoreApplication::translate("InputFile", "the name is too long");
    default:
        // Other codes fall back to the system's message, lowered to match the lines above.
        return QString::fromLocal8Bit(std::strerror(error)).toLower();
    }
}

} // namespace

bool InputFile::open(const QString &path, qint64 maxBytes, QFile *file, QString *reason)
{
    // Checked before any system call, so an empty name gets its own reason.
    if (path.isEmpty()) {
        *reason = tr("no file name");
        return false;
    }
    int error = 0;
    switch (openChecked(path, maxBytes, file, &error)) {
    case Refusal::None:
        return true;
    case Refusal::SystemError:
        *reason = errnoReason(error);
        break;
    case Refusal::Folder:
        *reason = tr("a folder, not a file");
        break;
    case Refusal::NotRegular:
        *reason = tr("not a regular file");
        break;
    case Refusal::TooLarge:
        *reason = maxBytes >= 1024 * 1024 ? tr("too large (more than %1 MB)").arg(maxBytes / (1024 * 1024))
                                          : tr("too large (more than %1 kB)").arg(maxBytes / 1024);
        break;
    }
    return false;
}

LibraryProblem InputFile::libraryProblem(const QString &path, QByteArray *records)
{
    // The suffix is checked before the file is touched, so a wrong name is reported even for a
    // path that does not exist.
    if (!LibraryFile::hasSuffix(path))
        return LibraryProblem::InvalidName;
    QFile file;
    int error = 0;
    switch (openChecked(path, kMaxLibraryBytes, &file, &error)) {
    case Refusal::None:
        break;
    case Refusal::SystemError:
        // As the window sees it: a path that leads nowhere names no file.
        if (error == ENAMETOOLONG)
            return LibraryProblem::PathTooLong;
        // Any other code, such as EACCES, counts as Unreadable.
        return error == ENOENT || error == ENOTDIR || error == ELOOP ? LibraryProblem::NotFound
                                                                     : LibraryProblem::Unreadable;
    case Refusal::Folder:
    case Refusal::NotRegular:
        return LibraryProblem::NotAFile;
    case Refusal::TooLarge:
        return LibraryProblem::TooLarge;
    }
    // Read into a local buffer, so *records is written only after the whole read succeeds and only
    // when a buffer was given.
    QByteArray read;
    LibraryProblem damage = LibraryProblem::None;
    if (!LibraryFile::read(file, &read, &damage))
        return damage;
    if (records)
        *records = read;
    return LibraryProblem::None;
}
