/*
 * Builds the virtual instrument's content: the built-in demo, or a folder whose three optional
 * files replace parts of it. One guarded reader tells a missing file from an unusable one, and
 * songs.tsv lines name song data files that must resolve inside the folder.
 */
#include "instrument/VirtualInstrumentContent.h"

#include "instrument/DemoPerformance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Missing lets the caller keep the built-in part; Failed has already written *error.
enum class ReadResult { Missing, Read, Failed };

constexpr int kReadChunk = 64 * 1024;

ReadResult readFile(const QString &path, QByteArray *out, QString *error)
{
    if (!QFileInfo::exists(path))
        return ReadResult::Missing;
    // Opened without waiting for a FIFO's writer; the opened file itself must be a regular
    // file within the limit, so that no link to a device gets past it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    const bool usable = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                        info.st_size <= VirtualInstrumentContent::kMaxFileBytes;
    QFile file;
    // QFile takes over the descriptor only once its open succeeds; on every failure before that it
    // is closed here.
    if (!usable || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        *error = QStringLiteral("%1: cannot be read").arg(QDir::toNativeSeparators(path));
        return ReadResult::Failed;
    }
    // A regular file in non-blocking mode reads as usual. The buffer grows with what is read,
    // never to the limit at once (a folder holds many small songs), and the read stops past
    // the limit should the file grow meanwhile.
    out->clear();
    out->reserve(int(info.st_size));
    char chunk[kReadChunk];
    qint64 n = 0;
    // Once more than the limit is held the loop stops; a file of exactly the limit gets one more
    // read, which must return 0.
    while (out->size() <= VirtualInstrumentContent::kMaxFileBytes && (n = file.read(chunk, sizeof chunk)) > 0)
        out->append(chunk, int(n));
    if (n < 0 || out->size() > VirtualInstrumentContent::kMaxFileBytes) {
        out->clear();
        *error = QStringLiteral("%1: cannot be read").arg(QDir::toNativeSeparators(path));
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

// A song file must stay inside the content folder.
bool insideFolder(const QDir &folder, const QString &relative, QString *resolved)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return false;
    // Checked twice: lexically, so "../" cannot climb out, then canonically, so a symbolic link
    // cannot point out; canonicalFilePath is empty for a file that does not exist.
    const QString path = QDir::cleanPath(folder.absoluteFilePath(relative));
    // The trailing '/' keeps a sibling folder whose name merely starts with the same text from
    // passing as inside.
    const QString base = QDir::cleanPath(folder.absolutePath()) + QLatin1Char('/');
    if (!path.startsWith(base))
        return false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString canonicalBase = QFileInfo(folder.absolutePath()).canonicalFilePath() + QLatin1Char('/');
    if (canonical.isEmpty() || !canonical.startsWith(canonicalBase))
        return false;
    *resolved = canonical;
    return true;
}

bool parseSongs(const QDir &folder, const QByteArray &text, QVector<StoredSong> *songs, QString *error)
{
    // Cleared first, so the songs.tsv list replaces the built-in or generated songs rather than
    // adding to them; on a failing line load returns false anyway.
    songs->clear();
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // Blank lines may hold spaces, but a comment needs its '#' in the first column.
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        StoredSong song;
        bool numberOk = false, dateOk = false;
        const uint number = fields.value(0).trimmed().toUInt(&numberOk);
        const qulonglong date = fields.value(1).trimmed().toULongLong(&dateOk);
        QString path;
        QString fileError;
        // A line needs exactly four tab-separated fields, a number up to 127, a date that fits 32
        // bits and a readable data file inside the folder; a missing field comes back empty from
        // value() and fails to parse.
        const bool ok = fields.size() == 4 && numberOk && number <= 127 && dateOk && date <= 0xFFFFFFFFull &&
                        insideFolder(folder, QString::fromUtf8(fields[3]), &path) &&
                        readFile(path, &song.data, &fileError) == ReadResult::Read;
        if (!ok) {
            *error = QStringLiteral("songs.tsv line %1: cannot use it").arg(i + 1);
            return false;
        }
        song.number = quint16(number);
        song.date = quint32(date);
        song.name = fields[2];
        songs->append(song);
    }
    return true;
}

} // namespace

VirtualInstrumentContent VirtualInstrumentContent::builtIn()
{
    VirtualInstrumentContent content;
    content.performance = demoPerformance();
    content.songs = demoSongs();
    return content;
}

bool VirtualInstrumentContent::load(const QString &folder, VirtualInstrumentContent *content, QString *error)
{
    QString ignored;
    // With a null error the messages go to a throwaway string, so the helpers below can always
    // write one.
    QString &message = error ? *error : ignored;
    const QDir dir(folder);
    if (!dir.exists()) {
        message = QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    *content = builtIn();
    QByteArray bytes;
    // instrument.conf goes first: demo-songs replaces the songs, and songs.tsv, read last, can
    // still replace them in turn.
    switch (readFile(dir.filePath(QStringLiteral("instrument.conf")), &bytes, &message)) {
    case ReadResult::Failed:
        return false;
    case ReadResult::Read:
        if (!content->config.parse(bytes, &message))
            return false;
        if (content->config.demoSongs > 0)
            content->songs = manyDemoSongs(content->config.demoSongs);
        break;
    case ReadResult::Missing:
        break;
    }
    switch (readFile(dir.filePath(QStringLiteral("performance.syx")), &bytes, &message)) {
    case ReadResult::Failed:
        return false;
    case ReadResult::Read:
        content->performance = bytes;
        break;
    case ReadResult::Missing:
        break;
    }
    switch (readFile(dir.filePath(QStringLiteral("songs.tsv")), &bytes, &message)) {
    case ReadResult::Failed:
        return false;
    case ReadResult::Read:
        if (!parseSongs(dir, bytes, &content->songs, &message))
            return false;
        break;
    case ReadResult::Missing:
        break;
    }
    return true;
}
