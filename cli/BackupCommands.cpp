#include "cli/BackupCommands.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/InstrumentCommands.h"
#include "cli/InstrumentSession.h"
#include "cli/Interruption.h"
#include "cli/ReadComparison.h"
#include "model/BackupFolder.h"
#include "model/DisplayText.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblemText.h"
#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongList.h"
#include "songsmf/SongListEntry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kLibraryKey = QStringLiteral("library");
const QString kPerformanceKey = QStringLiteral("performance");
const QString kPerformanceMissingKey = QStringLiteral("performanceMissing");

int fail(const QString &line)
{
    Console::error(line);
    return kExitFailure;
}

QString versionText(quint32 version, int parts)
{
    QStringList numbers;
    for (int i = 0; i < parts; ++i)
        numbers << QString::number((version >> (24 - 8 * i)) & 0xFF);
    return numbers.join(QLatin1Char('.'));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString kilobytes(qint64 bytes)
{
    return QStringLiteral("%1 kB").arg((bytes + 1023) / 1024);
}

} // namespace

int BackupCommands::backup(InstrumentSession &session, const CliArguments &args)
{
    ModelMemAPI &model = session.model();
    BackupFolder backup;
    QString parent;
    if (!args.resume) {
        parent = args.arguments.value(0, QStringLiteral("."));
        const QFileInfo folder(parent);
        if (!folder.isDir())
            return fail(QStringLiteral("There is no folder %1.").arg(Console::quoted(parent)));
        if (!folder.isWritable())
            return fail(QStringLiteral("The folder %1 cannot be written to.").arg(Console::quoted(parent)));
    } else if (!backup.resume(args.arguments.value(0))) {
        return fail(backup.errorString());
    }
    QString problem;
    if (!session.waitOnline(&problem))
        return fail(problem);
    InstrumentCommands::autoSyncOff(model);
    const QString device = model.deviceNames().value(model.currentDeviceIndex());
    if (!args.resume && !backup.create(parent, device, QDateTime::currentDateTime()))
        return fail(backup.errorString());
    QJsonObject &info = backup.info();
    info.insert(QStringLiteral("program"), QStringLiteral("Quorvane " QUORVANE_VERSION));
    info.insert(QStringLiteral("device"), device);
    info.insert(QStringLiteral("firmware"), model.firmwareVersionString());
    info.insert(QStringLiteral("songsRestorable"), false);

    QStringList missing;
    bool stopped = false;
    // The performance first: the one item a restore can send back.
    const QString library = info.value(kLibraryKey).toString();
    if (library.isEmpty() || !backup.hasFile(library) ||
        !backup.hasFile(QLatin1String(BackupFolder::kPerformanceSyx))) {
        if (!backUpPerformance(session, backup, &problem)) {
            info.insert(kPerformanceMissingKey, problem);
            missing << QStringLiteral("performance: %1").arg(problem);
        }
        backup.saveManifest(false);
    }
    stopped = Interruption::requested();

    // The song list, by number, and every song not yet in the backup.
    bool listed = false;
    if (!stopped) {
        Console::progress(QStringLiteral("song list"));
        listed = InstrumentCommands::fetchSongList(session, SongList::NumberAscending);
        if (!listed)
            missing << QStringLiteral("song list: not received");
    }
    if (listed) {
        const QList<SongListEntry> songs = model.songList();
        for (int i = 0; i < songs.size() && !stopped; ++i) {
            const SongListEntry &entry = songs.at(i);
            const BackupFolder::Song *done = backup.song(entry.number);
            if (done && !done->files.isEmpty())
                continue;
            if (!backUpSong(session, backup, i, songs.size(), &problem))
                missing << QStringLiteral("song %1 (%2): %3")
                               .arg(entry.number)
                               .arg(DisplayText::printable(entry.name), problem);
            backup.saveManifest(false);
            stopped = Interruption::requested();
        }
    }
    Console::progress(QString());
    info.insert(QStringLiteral("songCount"), listed ? model.songList().size() : -1);

    if (stopped) {
        backup.saveManifest(false);
        Console::hint(QStringLiteral("Stopped. What was backed up is kept in %1; to finish it: quorvane-cli "
                                     "backup --resume %1")
                          .arg(Console::quoted(backup.path())));
        return kExitInterrupted;
    }
    if (!missing.isEmpty() || !listed) {
        if (!backup.saveManifest(false))
            return fail(backup.errorString());
        for (const QString &line : missing)
            Console::error(line);
        Console::error(QStringLiteral("The backup is incomplete; what it has is in %1, and "
                                      "quorvane-cli backup --resume fetches the rest.")
                           .arg(Console::quoted(backup.path())));
        Console::out(DisplayText::printable(backup.path()));
        return kExitIncomplete;
    }
    if (!Interruption::claimResult())
        return kExitInterrupted;
    if (!backup.finish())
        return fail(backup.errorString());
    Console::out(DisplayText::printable(backup.path()));
    return kExitSuccess;
}

bool BackupCommands::backUpPerformance(InstrumentSession &session, BackupFolder &backup, QString *problem)
{
    ModelMemAPI &model = session.model();
    Console::progress(QStringLiteral("performance"));
    // The protocol counts no blocks: only a second read shows one lost without a trace.
    QByteArray first;
    QByteArray second;
    if (!InstrumentCommands::receivePerformance(session, &first) ||
        !InstrumentCommands::receivePerformance(session, &second)) {
        *problem = QStringLiteral("not received");
        return false;
    }
    const QString difference = ReadComparison::firstDifference(first, second);
    if (!difference.isEmpty()) {
        *problem = QStringLiteral("the two reads differ at block %1").arg(difference);
        return false;
    }
    ModelMemAPI::PerformanceSummary summary;
    if (!model.currentPerformanceSummary(&summary)) {
        *problem = QStringLiteral("the instrument sent no performance");
        return false;
    }
    const QString name = Console::withoutPadding(summary.name);
    QJsonObject &info = backup.info();
    info.insert(kPerformanceKey, name);
    info.insert(QStringLiteral("protocol"), versionText(quint32(model.getIntCurrent(kProtocolVersion)), 2));
    if (!backup.hasFile(QLatin1String(BackupFolder::kPerformanceSyx)) &&
        !backup.addFile(QLatin1String(BackupFolder::kPerformanceSyx), second)) {
        *problem = backup.errorString();
        return false;
    }
    // Named by the performance, as a save from the window would suggest.
    QString baseName = name.trimmed().isEmpty() ? QStringLiteral("Performance") : name.trimmed();
    baseName = model.songFileBaseName(baseName, 0).left(LibraryFile::kMaxNameBytes / 4);
    const QString fileName = baseName + QLatin1Char('.') + QLatin1String(LibraryFile::kSuffix);
    LibraryProblem saveProblem = LibraryProblem::None;
    QString reason;
    const QString path = backup.path() + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(path) &&
        !model.saveLibrary(path, &saveProblem, &reason, LibraryFile::Existing::Keep)) {
        *problem = LibraryProblemText::cause(saveProblem, fileName, reason);
        return false;
    }
    if (!backup.recordFile(fileName)) {
        *problem = backup.errorString();
        return false;
    }
    info.insert(kLibraryKey, fileName);
    info.remove(kPerformanceMissingKey);
    return true;
}

bool BackupCommands::backUpSong(InstrumentSession &session, BackupFolder &backup, int index, int count,
                                QString *problem)
{
    ModelMemAPI &model = session.model();
    const SongListEntry entry = model.songList().at(index);
    BackupFolder::Song song;
    song.number = entry.number;
    song.name = entry.name;
    song.date = QString::number(entry.date);
    const QString shownName = DisplayText::printable(entry.name);
    Console::progress(QStringLiteral("song %1 of %2: %3").arg(index + 1).arg(count).arg(shownName));
    // After a failed transfer the link takes a moment to be ready again; one bad song is no
    // reason to lose the next.
    if (!session.waitOnline(problem) ||
        !session.finishTransfer(model.requestSongData(entry.number), problem)) {
        song.missing = *problem;
        backup.setSong(song);
        return false;
    }
    const QByteArray bulk = model.manager()->lastSongBulk();
    const QByteArray midi = readFile(model.lastExportPath());
    Console::progress(QStringLiteral("song %1 of %2: %3, %4")
                          .arg(index + 1)
                          .arg(count)
                          .arg(shownName, kilobytes(bulk.size())));
    // The number first: the files keep the instrument's order, and names that clean to the
    // same text stay apart.
    const QString base = QStringLiteral("%1/%2 %3")
                             .arg(QLatin1String(BackupFolder::kSongsFolder))
                             .arg(entry.number, 2, 10, QLatin1Char('0'))
                             .arg(model.songFileBaseName(entry.name, entry.number));
    const QStringList files{base + QStringLiteral(".syx"), base + QStringLiteral(".mid")};
    if (bulk.isEmpty() || midi.isEmpty()) {
        *problem = QStringLiteral("the song could not be kept");
    } else if (!(backup.hasFile(files.at(0)) || backup.addFile(files.at(0), bulk)) ||
               !(backup.hasFile(files.at(1)) || backup.addFile(files.at(1), midi))) {
        *problem = backup.errorString();
    } else {
        song.files = files;
        backup.setSong(song);
        return true;
    }
    song.missing = *problem;
    backup.setSong(song);
    return false;
}

int BackupCommands::verify(const CliArguments &args)
{
    const QString folder = args.arguments.at(0);
    QStringList problems;
    const bool whole = BackupFolder::verify(folder, &problems);
    for (const QString &line : problems)
        Console::error(QStringLiteral("%1: %2").arg(Console::quoted(folder), line));
    if (!Interruption::claimResult())
        return kExitInterrupted;
    if (!whole)
        return kExitFailure;
    Console::out(QStringLiteral("Every file matches the manifest."));
    return kExitSuccess;
}

QString BackupCommands::libraryOf(const QString &path, QString *problem)
{
    if (!QFileInfo(path).isDir())
        return path;
    QJsonObject manifest;
    if (!BackupFolder::readManifest(path, &manifest, problem))
        return QString();
    const QString library = manifest.value(kLibraryKey).toString();
    if (library.isEmpty()) {
        *problem = QStringLiteral("The backup %1 holds no performance.").arg(Console::quoted(path));
        return QString();
    }
    return QDir(path).filePath(library);
}

int BackupCommands::restore(InstrumentSession &session, const CliArguments &args)
{
    QString problem;
    const QString library = libraryOf(args.arguments.at(0), &problem);
    if (library.isEmpty())
        return fail(problem);
    if (QFileInfo(args.arguments.at(0)).isDir()) {
        // What is restored must be what was backed up.
        QStringList problems;
        if (!BackupFolder::verify(args.arguments.at(0), &problems))
            return fail(QStringLiteral("The backup has changed since it was made; nothing was sent. %1")
                            .arg(problems.constFirst()));
    }
    const int exitCode = InstrumentCommands::sendLibrary(session, library, true);
    if (exitCode != kExitSuccess)
        return exitCode;
    Console::out(QStringLiteral("Restored and verified. Songs stay as they are on the instrument: the "
                                "instrument takes no songs back."));
    return kExitSuccess;
}
