/*
 * Builds and checks a chain of folders below a root. The constructor joins the root and the levels
 * into path(), prepare() walks the levels in order, creating missing ones and tightening their
 * mode, and isUsable() walks them again without changing anything. Both use checkLevel(), whose
 * lstat makes a symbolic link count as unsafe instead of being followed.
 */
#include "desktop/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

PrivateFolder::PrivateFolder(const QString &root, const QStringList &levels)
    : m_root(QDir::cleanPath(root)), m_levels(levels)
{
    m_path = m_root;
    for (const QString &level : m_levels)
        m_path += QLatin1Char('/') + level;
}

PrivateFolder PrivateFolder::inRuntimeFolder(const QStringList &levels)
{
    // The runtime folder must be what the base directory rules promise: ours and closed to
    // everyone else.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info;
    // The runtime folder is used only when it is absolute, a directory, owned by the effective
    // user and without group or other permission bits; anything else falls back to the temporary
    // folder.
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
        return PrivateFolder(QFile::decodeName(runtime), levels);
    return PrivateFolder(QDir::tempPath(),
                         QStringList{QStringLiteral("quorvane-%1").arg(::geteuid())} + levels);
}

PrivateFolder::LevelState PrivateFolder::checkLevel(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? LevelState::Missing : LevelState::Unsafe;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return LevelState::Unsafe;
    return LevelState::Usable;
}

bool PrivateFolder::prepare() const
{
    QString path = m_root;
    for (const QString &level : m_levels) {
        path += QLatin1Char('/') + level;
        const QByteArray native = QFile::encodeName(path);
        LevelState state = checkLevel(path);
        if (state == LevelState::Missing) {
            // EEXIST is let through because another process may create the level between the check
            // and mkdir; the second check then decides whether it is usable.
            if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
                return false;
            state = checkLevel(path);
        }
        if (state != LevelState::Usable)
            return false;
        // Ours, but perhaps opened up by hand: close it again.
        struct stat info;
        if (::lstat(native.constData(), &info) != 0)
            return false;
        if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
            return false;
    }
    return true;
}

bool PrivateFolder::isUsable() const
{
    QString path = m_root;
    for (const QString &level : m_levels) {
        path += QLatin1Char('/') + level;
        if (checkLevel(path) != LevelState::Usable)
            return false;
    }
    return true;
}
