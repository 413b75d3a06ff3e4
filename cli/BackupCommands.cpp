/*
 * Implements the command-line backup, verify and restore commands, each returning an exit code for
 * scripts. Backup checks the output folder, waits for the instrument, turns Auto Sync off, then
 * runs InstrumentBackup inside a local event loop that a 50 ms timer polls for Ctrl+C; the
 * finished outcome picks the messages and the exit code. Verify checks a folder against its
 * manifest and, only if an instrument comes online, compares that instrument's performance with
 * the folder's saved one. Restore turns a folder into its library file through the manifest,
 * verifies the folder and sends the library. A false Interruption::claimResult turns an otherwise
 * final answer into kExitInterrupted.
 */
#include "cli/BackupCommands.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/InstrumentCommands.h"
#include "cli/InstrumentSession.h"
#include "cli/Interruption.h"
#include "model/BackupFolder.h"
#include "model/DisplayText.h"
#include "model/InstrumentBackup.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblemText.h"
#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"
#include "model/ReadComparison.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongList.h"
#include "songsmf/SongListEntry.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

namespace {

// How often a backup looks for Ctrl+C between its items.
constexpr int kInterruptionCheckMs = 50;

// Prints the line as an error and returns kExitFailure, so callers can write return fail(...).
int fail(const QString &line)
{
    Console::error(line);
    return kExitFailure;
}

} // namespace

int BackupCommands::backup(InstrumentSession &session, const CliArguments &args)
{
    ModelMemAPI &model = session.model();
    QString problem;
    // A resumed backup's argument is an existing backup folder, so only a fresh backup, whose
    // folder defaults to ".", checks the output folder.
    if (!args.resume) {
        // Checked before the link is waited for: a wrong folder needs no instrument.
        problem = Console::outputFolderProblem(args.arguments.value(0, QStringLiteral(".")));
        if (!problem.isEmpty())
            return fail(problem);
    }
    if (!session.waitOnline(&problem))
        return fail(problem);
    InstrumentCommands::autoSyncOff(model);
    InstrumentBackup backup(&model);
    QObject::connect(&backup, &InstrumentBackup::progress, [](const QString &step, const QString &name) {
        //: Backup progress: %1 the step ("song 12 of 40"), %2 the song's name
        Console::progress(name.isEmpty() ? step : tr("%1: %2").arg(step, name));
    });
    InstrumentBackup::Outcome outcome = InstrumentBackup::Failed;
    QEventLoop loop;
    QObject::connect(&backup, &InstrumentBackup::finished, &loop, [&](InstrumentBackup::Outcome result) {
        outcome = result;
        loop.quit();
    });
    // A resume takes the first argument with no default.
    const bool started = args.resume ? backup.resume(args.arguments.value(0))
                                     : backup.start(args.arguments.value(0, QStringLiteral(".")));
    if (!started)
        return fail(backup.errorString());
    // Ctrl+C stops after the item in flight; what came stays in the folder. Every item ends
    // (the link's watchdogs end a silent transfer), so the loop does too.
    QTimer interruption;
    // The timer never quits the loop: cancel makes the backup stop, and its finished signal quits
    // the loop.
    QObject::connect(&interruption, &QTimer::timeout, &loop, [&backup] {
        if (Interruption::requested())
            backup.cancel();
    });
    interruption.start(kInterruptionCheckMs);
    loop.exec();
    Console::progress(QString());
    switch (outcome) {
    case InstrumentBackup::Complete:
        // Even a complete backup exits as interrupted, with no path printed, when claimResult
        // returns false.
        if (!Interruption::claimResult())
            return kExitInterrupted;
        // The path, read by scripts.
        Console::out(DisplayText::printable(backup.path()));
        return kExitSuccess;
    case InstrumentBackup::Stopped:
        //: %1 the backup's folder in quotes
        Console::hint(tr("Stopped. What was backed up is kept in %1; to finish it: quorvane-cli "
                         "backup --resume %1")
                          .arg(Console::quoted(backup.path())));
        return kExitInterrupted;
    // Each missing item is listed; the path still goes to standard output, as on Complete, with
    // its own exit code.
    case InstrumentBackup::Incomplete:
        for (const QString &line : backup.missing())
            Console::error(line);
        //: %1 the backup's folder in quotes
        Console::error(tr("The backup is incomplete; what it has is in %1, and "
                          "quorvane-cli backup --resume fetches the rest.")
                           .arg(Console::quoted(backup.path())));
        Console::out(DisplayText::printable(backup.path()));
        return kExitIncomplete;
    case InstrumentBackup::Failed:
        break;
    }
    return fail(backup.errorString());
}

int BackupCommands::verify(const CliArguments &args, const VirtualInstrumentChoice &choice)
{
    const QString folder = args.arguments.at(0);
    QStringList problems;
    // The folder is checked against its manifest before any instrument is opened; every problem
    // line is prefixed with the quoted folder.
    const bool whole = BackupFolder::verify(folder, &problems);
    for (const QString &line : problems) {
        //: %1 the backup's folder in quotes, %2 what is wrong with one of its files
        Console::error(tr("%1: %2").arg(Console::quoted(folder), line));
    }
    if (!whole)
        return Interruption::claimResult() ? int(kExitFailure) : int(kExitInterrupted);
    Console::out(tr("Every file matches the manifest."));

    // With an instrument online: is this its performance?
    InstrumentSession session;
    QString problem;
    // Short-circuit order: waitOnline runs only after a device was chosen and its index is at
    // least 1. If any step fails, the file check alone decides, and the result is success.
    if (!session.open(choice, &problem) || !session.chooseDevice(args.device, &problem) ||
        session.model().currentDeviceIndex() < 1 || !session.waitOnline(&problem)) {
        Console::out(tr("No instrument online; its performance was not compared."));
        return Interruption::claimResult() ? int(kExitSuccess) : int(kExitInterrupted);
    }
    InstrumentCommands::autoSyncOff(session.model());
    QByteArray current;
    if (!InstrumentCommands::receivePerformance(session, &current))
        return kExitFailure;
    QFile syx(QDir(folder).filePath(QLatin1String(BackupFolder::kPerformanceSyx)));
    // A missing or unreadable file is compared as an empty array.
    const QByteArray backedUp = syx.open(QIODevice::ReadOnly) ? syx.readAll() : QByteArray();
    const QStringList differing = ReadComparison::differences(backedUp, current);
    if (!Interruption::claimResult())
        return kExitInterrupted;
    if (!differing.isEmpty()) {
        //: %1 the blocks' addresses: "31 05 00, 31 06 00"
        return fail(tr("The instrument's performance is not the one in the backup; blocks that differ: %1.")
                        .arg(differing.join(QStringLiteral(", "))));
    }
    Console::out(tr("The instrument holds the backup's performance."));
    return kExitSuccess;
}

QString BackupCommands::libraryOf(const QString &path, QString *problem)
{
    // A path that is not a directory is taken as the library file itself; an empty result means
    // *problem was set.
    if (!QFileInfo(path).isDir())
        return path;
    QJsonObject manifest;
    if (!BackupFolder::readManifest(path, &manifest, problem))
        return QString();
    const QString library = manifest.value(QLatin1String(BackupFolder::kLibraryKey)).toString();
    if (library.isEmpty()) {
        *problem = tr("The backup %1 holds no performance.").arg(Console::quoted(path));
        return QString();
    }
    // The manifest's library entry is relative to the folder.
    return QDir(path).filePath(library);
}

int BackupCommands::restore(InstrumentSession &session, const CliArguments &args)
{
    QString problem;
    const QString library = libraryOf(args.arguments.at(0), &problem);
    if (library.isEmpty())
        return fail(problem);
    // A backup folder must match its manifest before anything is sent; a single library file is
    // sent without this check.
    if (QFileInfo(args.arguments.at(0)).isDir()) {
        // What is restored must be what was backed up.
        QStringList problems;
        if (!BackupFolder::verify(args.arguments.at(0), &problems))
            return fail(BackupFolder::changedText(problems));
    }
    // Any failing exit code from sending the library is returned as it is.
    const int exitCode = InstrumentCommands::sendLibrary(session, library, true);
    if (exitCode != kExitSuccess)
        return exitCode;
    Console::out(tr("Restored and verified. Songs stay as they are on the instrument: the "
                    "instrument takes no songs back."));
    return kExitSuccess;
}
