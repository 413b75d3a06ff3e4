/*
 * Builds and checks the private export folder level by level with POSIX calls on encoded paths.
 * lstat shows a symbolic link as itself rather than following it, and each level is checked for
 * type and owner and set to mode 0700. removeMidiFiles() checks every level again before it
 * deletes anything. freeFileName() works in the final path that the constructor joins from the
 * root and the levels.
 */
#include "songsmf/ExportFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxCounter = 9999;
const QString kMidiSuffix = QStringLiteral(".mid");

// lstat counts even a dangling symbolic link as taken, so its name is never handed out.
bool entryExists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

ExportFolder::ExportFolder(const QString &root, const QStringList &levels)
    : m_root(QDir::cleanPath(root)), m_levels(levels)
{
    m_path = m_root;
    for (const QString &level : m_levels)
        m_path += QLatin1Char('/') + level;
}

ExportFolder ExportFolder::forCurrentUser()
{
    const QStringList levels = {QStringLiteral("Korvel"), QStringLiteral("Quorvane")};
    // The runtime folder must be what the base directory rules promise: ours and closed to
    // everyone else.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info;
    // A runtime folder that is relative, missing, someone else's or open to group or others falls
    // back to the temp path, where a level named after the uid keeps users apart.
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 077) == 0)
        return ExportFolder(QFile::decodeName(runtime), levels);
    return ExportFolder(QDir::tempPath(),
                        QStringList{QStringLiteral("quorvane-%1").arg(::geteuid())} + levels);
}

ExportFolder::LevelState ExportFolder::checkLevel(const QString &path) const
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? LevelState::Missing : LevelState::Unsafe;
    // lstat reports a symbolic link as itself, so S_ISDIR rejects it here.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return LevelState::Unsafe;
    return LevelState::Usable;
}

bool ExportFolder::prepare() const
{
    QString path = m_root;
    for (const QString &level : m_levels) {
        path += QLatin1Char('/') + level;
        const QByteArray native = QFile::encodeName(path);
        LevelState state = checkLevel(path);
        if (state == LevelState::Missing) {
            // EEXIST covers a level that appeared in between; the second checkLevel() decides
            // whether what now exists is usable.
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
        // Only the group and other bits are tested; a folder at 0755, for instance, becomes 0700.
        if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
            return false;
    }
    return true;
}

void ExportFolder::removeMidiFiles() const
{
    QString path = m_root;
    for (const QString &level : m_levels) {
        path += QLatin1Char('/') + level;
        // Returns at the first level that is missing or unsafe, so nothing there is listed or
        // deleted.
        if (checkLevel(path) != LevelState::Usable)
            return;
    }
    const QStringList names =
        QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!name.endsWith(kMidiSuffix))
            continue;
        const QByteArray native = QFile::encodeName(m_path + QLatin1Char('/') + name);
        struct stat info;
        // Links and folders stay; unlink removes the entry itself and never follows a link.
        if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(native.constData());
    }
}

QString ExportFolder::freeFileName(const QString &baseName) const
{
    QString name = baseName + kMidiSuffix;
    if (!entryExists(m_path + QLatin1Char('/') + name))
        return name;
    // Example: with song.mid and song_0.mid taken, the result is song_1.mid. Counters 0 to 9999
    // allow at most 10,000 tries after the bare name.
    for (int counter = 0; counter <= kMaxCounter; ++counter) {
        name = baseName + QLatin1Char('_') + QString::number(counter) + kMidiSuffix;
        if (!entryExists(m_path + QLatin1Char('/') + name))
            return name;
    }
    return QString();
}
