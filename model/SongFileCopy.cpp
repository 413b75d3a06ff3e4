#include "model/SongFileCopy.h"

#include "model/ExclusiveSaveFile.h"
#include "model/ExportFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another program taking the free name between the look and the link is rare; this bounds it.
constexpr int kMaxAttempts = 100;

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool SongFileCopy::fail(const QString &error)
{
    m_error = error;
    return false;
}

QString SongFileCopy::writeFailure(const QString &path, const QString &reason)
{
    m_error = tr("\"%1\" cannot be written: %2.").arg(QFileInfo(path).fileName(), reason);
    return QString();
}

bool SongFileCopy::readSource(const QString &path, Source *source)
{
    // Whatever took the exported file's name since is neither followed nor waited for.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(tr("The exported song file cannot be read: %1.").arg(systemWords(errno)));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(tr("The exported song file is not a regular file."));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(tr("The exported song file cannot be read: %1.").arg(file.errorString()));
    }
    source->bytes = file.readAll();
    source->device = quint64(info.st_dev);
    source->inode = quint64(info.st_ino);
    if (source->bytes.size() != info.st_size)
        return fail(tr("The exported song file cannot be read: %1.").arg(file.errorString()));
    return true;
}

bool SongFileCopy::saveAs(const QString &source, const QString &target)
{
    m_error.clear();
    Source song;
    if (!readSource(source, &song))
        return false;
    const QString name = QFileInfo(target).fileName();
    const QByteArray native = QFile::encodeName(target);
    QString path = target;
    struct stat info;
    if (::lstat(native.constData(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            // A link is followed to an existing file only: else the copy would appear wherever
            // it points.
            if (::stat(native.constData(), &info) != 0)
                return fail(tr("\"%1\" is a link to a file that does not exist.").arg(name));
            path = QFileInfo(target).canonicalFilePath();
        }
        if (!S_ISREG(info.st_mode))
            return fail(tr("\"%1\" is a folder or a special file, not a file to replace.").arg(name));
        if (quint64(info.st_dev) == song.device && quint64(info.st_ino) == song.inode)
            return true; // the exported file itself: it holds the song already
        if (::access(native.constData(), W_OK) != 0)
            return fail(tr("\"%1\" cannot be written to.").arg(name));
    }
    // Unbuffered: Qt 5's commit ignores a failure of its final flush, so every write must reach
    // the file while its outcome can still be checked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        writeFailure(target, file.errorString());
        return false;
    }
    errno = 0;
    if (file.write(song.bytes) != song.bytes.size()) {
        writeFailure(target, ExclusiveSaveFile::writeCause(errno, file));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        writeFailure(target, file.errorString());
        return false;
    }
    return true;
}

QString SongFileCopy::saveInto(const QString &source, const QString &folder, const QString &baseName)
{
    m_error.clear();
    Source song;
    if (!readSource(source, &song))
        return QString();
    // The export folder's rule for free names, over the user's folder.
    const ExportFolder names(folder, {});
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const QString name = names.freeFileName(baseName);
        if (name.isEmpty())
            break;
        const QString path = QDir(folder).filePath(name);
        ExclusiveSaveFile file(path);
        if (!file.open())
            return writeFailure(path, file.errorString());
        if (!file.write(song.bytes))
            return writeFailure(path, file.errorString());
        if (file.commit())
            return path;
        if (!file.nameTaken())
            return writeFailure(path, file.errorString());
        // Taken meanwhile: the next free name.
    }
    fail(tr("No free name for \"%1\" is left in the folder.").arg(baseName));
    return QString();
}

QString SongFileCopy::folderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return tr("The folder does not exist.");
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return tr("The folder cannot be written to.");
    return QString();
}
