/*
 * Builds, resumes, seals and checks one backup folder. create or resume sets m_path to the
 * NAME.partial folder and fills m_info, m_files and m_songs. addFile and recordFile note each
 * file's size and SHA-256 in m_files, and setSong records each song's outcome. saveManifest writes
 * all of it as manifest.json; finish writes it again as complete, syncs the tree and renames the
 * folder to NAME. A failing step stores its message through fail() and returns false; verify and
 * readManifest are static and work on any folder.
 */
#include "model/BackupFolder.h"

#include "model/ExclusiveSaveFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keys of manifest.json. resume and saveManifest must agree on them, or a resumed backup loses its
// files and songs.
const QString kComplete = QStringLiteral("complete");
const QString kFiles = QStringLiteral("files");
const QString kSongs = QStringLiteral("songs");
const QString kSize = QStringLiteral("size");
const QString kSha256 = QStringLiteral("sha256");
const QString kNumber = QStringLiteral("number");
const QString kName = QStringLiteral("name");
const QString kDate = QStringLiteral("date");
const QString kMissing = QStringLiteral("missing");

// A manifest larger than this is not one of ours.
constexpr qint64 kMaxManifestBytes = 16 * 1024 * 1024;

// Opens path with the caller's flags (O_DIRECTORY for a folder) and fsyncs it; false when either
// step fails. O_CLOEXEC keeps the descriptor out of child processes.
bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// *ok is false for anything that is not a regular file, a file over maxBytes, or a read error.
QByteArray readWhole(const QString &path, qint64 maxBytes, bool *ok)
{
    QFile file(path);
    *ok = false;
    const QFileInfo info(path);
    // A regular file only: a FIFO or device of that name could block the reader.
    if (!info.isFile() || info.isSymLink() || info.size() > maxBytes || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    // Asking for one byte more catches a file that grew after the size check: with maxBytes 100, a
    // file now 150 bytes long yields 101 bytes and ok false.
    const QByteArray bytes = file.read(maxBytes + 1);
    *ok = bytes.size() <= maxBytes && file.error() == QFileDevice::NoError;
    return bytes;
}

// A relative path the manifest may name: inside the folder, no way out of it.
bool isInside(const QString &relativePath)
{
    if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath))
        return false;
    // cleanPath must leave the name unchanged, so "a//b", "a/./b" and "a/../b" are refused. A
    // leading ".." (also "..x") or a "/.." anywhere (also "a/..x") is refused as well.
    const QString clean = QDir::cleanPath(relativePath);
    return clean == relativePath && !clean.startsWith(QLatin1String("..")) &&
           !clean.contains(QLatin1String("/.."));
}

} // namespace

QString BackupFolder::folderName(const QString &device, const QDateTime &start)
{
    // The time is local and has no seconds, so two starts within one minute give the same name,
    // and the second create fails.
    return QStringLiteral("%1 Backup %2")
        .arg(device, start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HHmm")));
}

QString BackupFolder::finalPath() const
{
    QString path = m_path;
    if (path.endsWith(QLatin1String(kPartialSuffix)))
        path.chop(int(qstrlen(kPartialSuffix)));
    return path;
}

bool BackupFolder::fail(const QString &error)
{
    m_error = error;
    return false;
}

QString BackupFolder::hash(const QByteArray &bytes)
{
    // Lowercase hex of 64 characters, the form stored in and compared against the manifest.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool BackupFolder::create(const QString &parent, const QString &device, const QDateTime &start)
{
    const QString base = QDir(parent).absoluteFilePath(folderName(device, start));
    m_path = base + QLatin1String(kPartialSuffix);
    m_files = QJsonObject();
    m_songs.clear();
    QFileInfo final(base);
    // exists() follows links, so only isSymLink() catches a dangling link under the final name.
    if (final.exists() || final.isSymLink())
        return fail(tr("A backup folder \"%1\" is there already.").arg(base));
    // mkdir makes it only where nothing of that name is, link or otherwise.
    if (::mkdir(QFile::encodeName(m_path).constData(), 0777) != 0) {
        const int error = errno;
        // EEXIST means something already holds the .partial name, such as a backup of the same
        // minute that stopped.
        return fail(error == EEXIST ? tr("A backup folder \"%1\" is there already.").arg(m_path)
                                    : tr("The folder \"%1\" cannot be made: %2.")
                                          .arg(m_path, QString::fromLocal8Bit(std::strerror(error))));
    }
    m_info.insert(QStringLiteral("device"), device);
    // Converting to a fixed offset makes the ISO string carry the offset (+01:00, say) rather than
    // a bare local time.
    m_info.insert(QStringLiteral("started"),
                  start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate));
    return true;
}

bool BackupFolder::readManifest(const QString &folder, QJsonObject *manifest, QString *error)
{
    bool ok = false;
    const QByteArray bytes =
        readWhole(folder + QLatin1Char('/') + QLatin1String(kManifestName), kMaxManifestBytes, &ok);
    if (!ok) {
        *error = tr("The folder \"%1\" holds no readable manifest.json.").arg(folder);
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        *error = tr("The manifest of \"%1\" is damaged.").arg(folder);
        return false;
    }
    *manifest = document.object();
    return true;
}

bool BackupFolder::resume(const QString &partialPath)
{
    // Made absolute and cleaned, so a relative argument or a trailing slash still ends in the
    // suffix and finalPath() can cut it.
    m_path = QDir::cleanPath(QFileInfo(partialPath).absoluteFilePath());
    m_songs.clear();
    m_files = QJsonObject();
    if (!m_path.endsWith(QLatin1String(kPartialSuffix)) || !QFileInfo(m_path).isDir())
        return fail(tr("\"%1\" is not a backup that stopped (its name ends in %2).")
                        .arg(partialPath, QLatin1String(kPartialSuffix)));
    if (QFileInfo::exists(finalPath()))
        return fail(tr("A backup folder \"%1\" is there already.").arg(finalPath()));
    QJsonObject manifest;
    if (!readManifest(m_path, &manifest, &m_error))
        return false;
    // Everything but the three rebuilt keys carries over, device and started among them, and
    // saveManifest writes it back.
    m_info = manifest;
    m_info.remove(kFiles);
    m_info.remove(kSongs);
    m_info.remove(kComplete);
    m_files = manifest.value(kFiles).toObject();
    // Only what is still on the disk as the manifest says counts as done.
    for (const QString &file : m_files.keys()) {
        if (!hasFile(file))
            m_files.remove(file);
    }
    for (const QJsonValue &value : manifest.value(kSongs).toArray()) {
        const QJsonObject entry = value.toObject();
        Song song;
        song.number = entry.value(kNumber).toInt();
        song.name = entry.value(kName).toString();
        song.date = entry.value(kDate).toString();
        song.missing = entry.value(kMissing).toString();
        for (const QJsonValue &file : entry.value(kFiles).toArray())
            song.files << file.toString();
        for (const QString &file : song.files) {
            // One forgotten file is enough: the song loses all its files and gains a cause, so
            // saveManifest writes it as missing.
            if (!m_files.contains(file)) {
                song.files.clear();
                song.missing = tr("A file of it no longer matched the manifest.");
                break;
            }
        }
        m_songs << song;
    }
    return true;
}

bool BackupFolder::addFile(const QString &relativePath, const QByteArray &bytes)
{
    // Checked before any path is built, so no name leads the write out of the folder.
    if (!isInside(relativePath))
        return fail(tr("\"%1\" is no name inside the backup.").arg(relativePath));
    const QString target = m_path + QLatin1Char('/') + relativePath;
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder))
        return fail(tr("The folder \"%1\" cannot be made.").arg(folder));
    ExclusiveSaveFile file(target);
    // Synced with everything else before the folder takes its final name.
    if (!file.open() || !file.write(bytes) || !file.commit(ExclusiveSaveFile::Sync::Later)) {
        const QString reason =
            file.nameTaken() ? tr("A file of that name is there already") : file.errorString();
        return fail(tr("\"%1\" cannot be written: %2.").arg(target, reason));
    }
    QJsonObject entry;
    entry.insert(kSize, double(bytes.size()));
    entry.insert(kSha256, hash(bytes));
    m_files.insert(relativePath, entry);
    return true;
}

bool BackupFolder::recordFile(const QString &relativePath)
{
    bool ok = false;
    // The file must already be in the folder. Reading it back gives its size and hash; a file over
    // the 16 MiB cap is refused.
    const QByteArray bytes = readWhole(m_path + QLatin1Char('/') + relativePath, kMaxManifestBytes, &ok);
    if (!ok || !isInside(relativePath))
        return fail(tr("\"%1\" cannot be read back.").arg(relativePath));
    QJsonObject entry;
    entry.insert(kSize, double(bytes.size()));
    entry.insert(kSha256, hash(bytes));
    m_files.insert(relativePath, entry);
    return true;
}

bool BackupFolder::hasFile(const QString &relativePath) const
{
    const QJsonObject entry = m_files.value(relativePath).toObject();
    if (entry.isEmpty() || !isInside(relativePath))
        return false;
    // A missing size reads as -1 and caps the read at 0, so such an entry never matches. A file
    // longer than its recorded size already fails in readWhole.
    const qint64 size = qint64(entry.value(kSize).toDouble(-1));
    bool ok = false;
    const QByteArray bytes = readWhole(m_path + QLatin1Char('/') + relativePath, qMax<qint64>(size, 0), &ok);
    // Both size and hash must match: an entry of size 1200 with a 1200-byte file of other contents
    // still fails on the hash.
    return ok && bytes.size() == size && hash(bytes) == entry.value(kSha256).toString();
}

const BackupFolder::Song *BackupFolder::song(int number) const
{
    for (const Song &song : m_songs) {
        if (song.number == number)
            return &song;
    }
    return nullptr;
}

void BackupFolder::setSong(const Song &song)
{
    // Song numbers are the key: an existing entry is replaced whole, and a new number is appended.
    for (Song &existing : m_songs) {
        if (existing.number == song.number) {
            existing = song;
            return;
        }
    }
    m_songs << song;
}

bool BackupFolder::saveManifest(bool complete)
{
    QJsonObject manifest = m_info;
    manifest.insert(kComplete, complete);
    manifest.insert(QStringLiteral("finished"),
                    QDateTime::currentDateTime()
                        .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                        .toString(Qt::ISODate));
    manifest.insert(kFiles, m_files);
    QJsonArray songs;
    for (const Song &song : m_songs) {
        QJsonObject entry;
        entry.insert(kNumber, song.number);
        entry.insert(kName, song.name);
        entry.insert(kDate, song.date);
        // A song is written with either its files or its missing cause, never both. resume reads
        // it back the same way.
        if (song.files.isEmpty())
            entry.insert(kMissing, song.missing);
        else
            entry.insert(kFiles, QJsonArray::fromStringList(song.files));
        songs.append(entry);
    }
    manifest.insert(kSongs, songs);
    // Our own file in our own folder: replaced whole, never left half written. Not synced
    // here: finish() syncs every file before the folder is called whole, and a resume checks
    // each file against its hash.
    QSaveFile file(m_path + QLatin1Char('/') + QLatin1String(kManifestName));
    // Without the fallback, open fails where no temporary file can be made, rather than writing
    // manifest.json in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(tr("The manifest cannot be written: %1.").arg(file.errorString()));
    file.write(QJsonDocument(manifest).toJson(QJsonDocument::Indented));
    // QSaveFile remembers a failed write(), so commit() reports it here.
    if (!file.commit())
        return fail(tr("The manifest cannot be written: %1.").arg(file.errorString()));
    return true;
}

bool BackupFolder::finish()
{
    // Saved first, so that the manifest marked complete is among the files synced below.
    if (!saveManifest(true))
        return false;
    // Every file and folder on the disk before the name says the backup is whole.
    QDirIterator files(m_path, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Directories are synced too, so their entries for new files and subfolders reach the
        // disk.
        if (!syncPath(file, files.fileInfo().isDir() ? O_RDONLY | O_DIRECTORY : O_RDONLY))
            return fail(tr("\"%1\" could not be written to the disk.").arg(file));
    }
    if (!syncPath(m_path, O_RDONLY | O_DIRECTORY))
        return fail(tr("\"%1\" could not be written to the disk.").arg(m_path));
    const QString target = finalPath();
    // RENAME_NOREPLACE fails with EEXIST, rather than replacing anything, when the final name
    // appeared after create or resume checked it.
    if (::renameat2(AT_FDCWD, QFile::encodeName(m_path).constData(), AT_FDCWD,
                    QFile::encodeName(target).constData(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        return fail(error == EEXIST ? tr("A backup folder \"%1\" is there already.").arg(target)
                                    : tr("The backup cannot take its name \"%1\": %2.")
                                          .arg(target, QString::fromLocal8Bit(std::strerror(error))));
    }
    // Syncing the parent makes the rename itself durable. The rename has already happened, so this
    // result does not change the outcome.
    syncPath(QFileInfo(target).path(), O_RDONLY | O_DIRECTORY);
    m_path = target;
    return true;
}

bool BackupFolder::verify(const QString &folder, QStringList *problems)
{
    QJsonObject manifest;
    QString error;
    if (!readManifest(folder, &manifest, &error)) {
        *problems << error;
        return false;
    }
    BackupFolder backup;
    backup.m_path = folder;
    backup.m_files = manifest.value(kFiles).toObject();
    for (const QString &file : backup.m_files.keys()) {
        // A file absent from the disk is told apart from one whose size or hash differs.
        if (!QFileInfo::exists(folder + QLatin1Char('/') + file))
            *problems << tr("%1: missing.").arg(file);
        else if (!backup.hasFile(file))
            *problems << tr("%1: changed since the backup.").arg(file);
    }
    const QDir root(QFileInfo(folder).absoluteFilePath());
    // Every file, hidden ones included, is compared by its path relative to the folder.
    // Directories themselves are not listed.
    QDirIterator files(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = root.relativeFilePath(files.next());
        if (file != QLatin1String(kManifestName) && !backup.m_files.contains(file))
            *problems << tr("%1: not in the manifest.").arg(file);
    }
    if (!manifest.value(kComplete).toBool())
        *problems << tr("The backup is not complete.");
    // problems is expected to be empty on entry; lines already in it also make the result false.
    return problems->isEmpty();
}

QString BackupFolder::changedText(const QStringList &problems)
{
    //: %1 the first file that changed: "songs/07 Twice.mid: changed since the backup."
    return tr("The backup has changed since it was made; nothing was sent. %1")
        .arg(problems.value(0))
        .trimmed();
}
