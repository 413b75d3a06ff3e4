#include "model/ExportFolder.h"

#include "desktop/ProgramIdentity.h"
#include "model/ExclusiveSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxCounter = 9999;
// Another program taking the free name between the look and the link is rare; this bounds it.
constexpr int kMaxAttempts = 100;
constexpr qint64 kCompareChunk = 64 * 1024;
const QString kMidiSuffix = QStringLiteral(".mid");
// Below the program's own data folder, so that everything in it is a song the user may delete.
const QString kSongsLevel = QStringLiteral("Songs");

bool entryExists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// -1 for baseName + ".mid", the counter for baseName + "_" + counter + ".mid" as freeFileName
// spells it, -2 for any other name.
int counterOf(const QString &name, const QString &baseName)
{
    if (!name.startsWith(baseName) || !name.endsWith(kMidiSuffix))
        return -2;
    const QStringRef middle =
        name.midRef(baseName.size(), name.size() - baseName.size() - kMidiSuffix.size());
    if (middle.isEmpty())
        return -1;
    if (middle.size() < 2 || middle.at(0) != QLatin1Char('_'))
        return -2;
    const QStringRef digits = middle.mid(1);
    bool ok = false;
    const int counter = digits.toInt(&ok);
    if (!ok || counter < 0 || counter > kMaxCounter || QString::number(counter) != digits)
        return -2;
    return counter;
}

bool readFully(int fd, char *into, qint64 size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= got;
    }
    return true;
}

// Whether path is a regular file, not a link, holding exactly content. The sizes are compared
// before any byte is read.
bool holds(const QString &path, const QByteArray &content)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != content.size())
        return false;
    // Whatever took the name since the look is neither followed nor waited for.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == content.size();
    QByteArray chunk(int(std::min<qint64>(kCompareChunk, content.size())), Qt::Uninitialized);
    for (qint64 offset = 0; same && offset < content.size(); offset += chunk.size()) {
        const qint64 size = std::min<qint64>(chunk.size(), content.size() - offset);
        same = readFully(fd, chunk.data(), size) &&
               std::memcmp(chunk.constData(), content.constData() + offset, size_t(size)) == 0;
    }
    char extra;
    if (same) // nothing more: not grown since the look
        same = ::read(fd, &extra, 1) == 0;
    ::close(fd);
    return same;
}

} // namespace

ExportFolder::ExportFolder(const QString &root, const QStringList &levels) : PrivateFolder(root, levels) {}

ExportFolder ExportFolder::forCurrentUser()
{
    // The data folder of the base directory rules, not the cache, which may be cleared: a
    // sequencer's saved session refers to a dropped song where it lies. A sequencer installed
    // as a Flatpak can usually read the home folder, but never the runtime folder.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data)) // the rules say to ignore a relative one
        data = QDir::homePath() + QStringLiteral("/.local/share");
    // Levels of the data folder that are still missing are made like ours, closed to others.
    QString root = QDir::cleanPath(data);
    QStringList levels = ProgramIdentity::folderLevels() << kSongsLevel;
    while (!QFileInfo::exists(root) && root != QLatin1String("/")) {
        levels.prepend(QFileInfo(root).fileName());
        root = QFileInfo(root).path();
    }
    return ExportFolder(root, levels);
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

QString ExportFolder::songFile(const QString &baseName, const QByteArray &content) const
{
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        // The same song exported again is the file made before, so a folder does not fill up
        // with copies; the earliest of its names first.
        std::vector<std::pair<int, QString>> named;
        const QStringList names =
            QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const int counter = counterOf(name, baseName);
            if (counter >= -1)
                named.emplace_back(counter, name);
        }
        std::sort(named.begin(), named.end());
        for (const auto &entry : named) {
            const QString existing = path() + QLatin1Char('/') + entry.second;
            if (holds(existing, content))
                return existing;
        }

        const QString name = freeFileName(baseName);
        if (name.isEmpty())
            return QString();
        const QString target = path() + QLatin1Char('/') + name;
        ExclusiveSaveFile file(target);
        if (!file.open() || !file.write(content))
            return QString();
        if (file.commit())
            return target;
        if (!file.nameTaken())
            return QString();
        // Taken meanwhile, perhaps by this very song: look again.
    }
    return QString();
}
