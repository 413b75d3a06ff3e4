#include "cli/RunFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the folder at path (never through a link) and locks it without waiting. Returns the
// handle, or -1 when it cannot be opened or another run holds the lock.
int openLocked(const QByteArray &path)
{
    const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return -1;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Whether the handle is still the folder at path: another run may have removed it, and a new
// one taken its name, between the open and the lock.
bool stillAt(int handle, const QByteArray &path)
{
    struct stat opened, named;
    return ::fstat(handle, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// mkdtemp's six characters after the prefix, and nothing else.
bool isRunFolderName(const QString &name)
{
    const QString prefix = QLatin1String(RunFolder::kPrefix);
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (const QChar c : name.mid(prefix.size())) {
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

} // namespace

RunFolder::RunFolder()
{
    const QString base = QDir::tempPath();
    removeAbandoned(base);
    // A new folder can be taken for abandoned by a run that starts beside this one, before this
    // one locks it: it is then made again under another name.
    for (int attempt = 0; attempt < 10 && !create(base); ++attempt) {
    }
}

RunFolder::~RunFolder()
{
    if (m_handle < 0)
        return;
    QDir(m_path).removeRecursively();
    ::close(m_handle);
}

bool RunFolder::create(const QString &base)
{
    QByteArray path = QFile::encodeName(base + QLatin1Char('/') + QLatin1String(kPrefix)) + "XXXXXX";
    if (!::mkdtemp(path.data()))
        return false;
    const int handle = openLocked(path);
    if (handle < 0)
        return false; // the run that holds it removes it
    if (!stillAt(handle, path)) {
        ::close(handle);
        return false;
    }
    m_path = QFile::decodeName(path);
    m_handle = handle;
    return true;
}

void RunFolder::removeAbandoned(const QString &base)
{
    const QDir folder(base);
    const QStringList names = folder.entryList({QLatin1String(kPrefix) + QLatin1Char('*')},
                                               QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isRunFolderName(name))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat info;
        // Only the user's own folders; others' are theirs to clear.
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        const int handle = openLocked(path);
        if (handle < 0)
            continue; // its run is alive
        if (stillAt(handle, path))
            QDir(QFile::decodeName(path)).removeRecursively();
        ::close(handle);
    }
}
