#include "model/ExclusiveSaveFile.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Beside the name, as QSaveFile's: the name and seven characters (LibraryFile::kMaxNameBytes
// leaves room for them).
QString temporaryName(const QString &path)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix(QLatin1Char('.'));
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return path + suffix;
}

// Puts the file at from under the name to, which must be free. A hard link fails on a name that
// is taken, whatever is there; a file system without hard links may still rename without
// replacing.
bool linkWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        return false;
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
}

} // namespace

ExclusiveSaveFile::ExclusiveSaveFile(const QString &path) : m_path(path) {}

ExclusiveSaveFile::~ExclusiveSaveFile()
{
    discard();
}

bool ExclusiveSaveFile::open()
{
    discard();
    m_nameTaken = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = temporaryName(m_path);
        // 0666 less the user's umask, as any new file; never through a link or onto anything.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            fail(errno);
            return false;
        }
        m_temporaryPath = candidate;
        if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            fail(EIO);
            discard();
            return false;
        }
        return true;
    }
    fail(EEXIST);
    return false;
}

bool ExclusiveSaveFile::commit(Sync sync)
{
    if (!m_file.isOpen()) {
        fail(EBADF);
        return false;
    }
    if (sync == Sync::Now && ::fsync(m_file.handle()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    // Started now without waiting for it: the sync at the caller's end then finds little left.
    if (sync == Sync::Later)
        ::sync_file_range(m_file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    m_file.close();
    if (!linkWithoutReplacing(QFile::encodeName(m_temporaryPath), QFile::encodeName(m_path))) {
        m_nameTaken = errno == EEXIST;
        fail(errno);
        discard();
        return false;
    }
    m_temporaryPath.clear();
    return true;
}

bool ExclusiveSaveFile::write(const QByteArray &bytes)
{
    errno = 0;
    if (m_file.write(bytes) == bytes.size())
        return true;
    m_error = writeCause(errno, m_file);
    return false;
}

QString ExclusiveSaveFile::writeCause(int error, const QIODevice &device)
{
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : device.errorString();
}

QString ExclusiveSaveFile::errorString() const
{
    if (m_error.isEmpty() && m_file.error() != QFileDevice::NoError)
        return m_file.errorString();
    return m_error;
}

void ExclusiveSaveFile::fail(int error)
{
    m_error = QString::fromLocal8Bit(std::strerror(error));
}

void ExclusiveSaveFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
    m_temporaryPath.clear();
}
