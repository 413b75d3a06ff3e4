#include "model/ExportFolder.h"

#include "desktop/ProgramIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxCounter = 9999;
const QString kMidiSuffix = QStringLiteral(".mid");

bool entryExists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

ExportFolder::ExportFolder(const QString &root, const QStringList &levels) : PrivateFolder(root, levels) {}

ExportFolder ExportFolder::forCurrentUser()
{
    // The cache folder of the base directory rules: a sequencer installed as a Flatpak can
    // usually read the home folder, but never the runtime folder.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) // the rules say to ignore a relative one
        cache = QDir::homePath() + QStringLiteral("/.cache");
    // Levels of the cache folder that are still missing are made like ours, closed to others.
    QString root = QDir::cleanPath(cache);
    QStringList levels = ProgramIdentity::folderLevels();
    while (!QFileInfo::exists(root) && root != QLatin1String("/")) {
        levels.prepend(QFileInfo(root).fileName());
        root = QFileInfo(root).path();
    }
    return ExportFolder(root, levels);
}

void ExportFolder::removeMidiFiles() const
{
    if (!isUsable())
        return;
    const QStringList names =
        QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!name.endsWith(kMidiSuffix))
            continue;
        const QByteArray native = QFile::encodeName(path() + QLatin1Char('/') + name);
        struct stat info;
        // Links and folders stay; unlink removes the entry itself and never follows a link.
        if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(native.constData());
    }
}

QString ExportFolder::freeFileName(const QString &baseName) const
{
    QString name = baseName + kMidiSuffix;
    if (!entryExists(path() + QLatin1Char('/') + name))
        return name;
    for (int counter = 0; counter <= kMaxCounter; ++counter) {
        name = baseName + QLatin1Char('_') + QString::number(counter) + kMidiSuffix;
        if (!entryExists(path() + QLatin1Char('/') + name))
            return name;
    }
    return QString();
}
