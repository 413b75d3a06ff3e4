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
    if (!args.resume) {
        // Checked before the link is waited for: a wrong folder needs no instrument.
        const QString parent = args.arguments.value(0, QStringLiteral("."));
        const QFileInfo folder(parent);
        if (!folder.isDir())
            return fail(QStringLiteral("There is no folder %1.").arg(Console::quoted(parent)));
        if (!folder.isWritable())
            return fail(QStringLiteral("The folder %1 cannot be written to.").arg(Console::quoted(parent)));
    }
    if (!session.waitOnline(&problem))
        return fail(problem);
    InstrumentCommands::autoSyncOff(model);
    InstrumentBackup backup(&model);
    QObject::connect(&backup, &InstrumentBackup::progress, [](const QString &step, const QString &name) {
        Console::progress(name.isEmpty() ? step : step + QStringLiteral(": ") + name);
    });
    InstrumentBackup::Outcome outcome = InstrumentBackup::Failed;
    QEventLoop loop;
    QObject::connect(&backup, &InstrumentBackup::finished, &loop, [&](InstrumentBackup::Outcome result) {
        outcome = result;
        loop.quit();
    });
    const bool started = args.resume ? backup.resume(args.arguments.value(0))
                                     : backup.start(args.arguments.value(0, QStringLiteral(".")));
    if (!started)
        return fail(backup.errorString());
    // Ctrl+C stops after the item in flight; what came stays in the folder. Every item ends
    // (the link's watchdogs end a silent transfer), so the loop does too.
    QTimer interruption;
    QObject::connect(&interruption, &QTimer::timeout, &loop, [&backup] {
        if (Interruption::requested())
            backup.cancel();
    });
    interruption.start(kInterruptionCheckMs);
    loop.exec();
    Console::progress(QString());
    switch (outcome) {
    case InstrumentBackup::Complete:
        if (!Interruption::claimResult())
            return kExitInterrupted;
        Console::out(DisplayText::printable(backup.path()));
        return kExitSuccess;
    case InstrumentBackup::Stopped:
        Console::hint(QStringLiteral("Stopped. What was backed up is kept in %1; to finish it: quorvane-cli "
                                     "backup --resume %1")
                          .arg(Console::quoted(backup.path())));
        return kExitInterrupted;
    case InstrumentBackup::Incomplete:
        for (const QString &line : backup.missing())
            Console::error(line);
        Console::error(QStringLiteral("The backup is incomplete; what it has is in %1, and "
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
    const bool whole = BackupFolder::verify(folder, &problems);
    for (const QString &line : problems)
        Console::error(QStringLiteral("%1: %2").arg(Console::quoted(folder), line));
    if (!whole)
        return Interruption::claimResult() ? int(kExitFailure) : int(kExitInterrupted);
    Console::out(QStringLiteral("Every file matches the manifest."));

    // With an instrument online: is this its performance?
    InstrumentSession session;
    QString problem;
    if (!session.open(choice, &problem) || !session.chooseDevice(args.device, &problem) ||
        session.model().currentDeviceIndex() < 1 || !session.waitOnline(&problem)) {
        Console::out(QStringLiteral("No instrument online; its performance was not compared."));
        return Interruption::claimResult() ? int(kExitSuccess) : int(kExitInterrupted);
    }
    InstrumentCommands::autoSyncOff(session.model());
    QByteArray current;
    if (!InstrumentCommands::receivePerformance(session, &current))
        return kExitFailure;
    QFile syx(QDir(folder).filePath(QLatin1String(BackupFolder::kPerformanceSyx)));
    const QByteArray backedUp = syx.open(QIODevice::ReadOnly) ? syx.readAll() : QByteArray();
    const QStringList differing = ReadComparison::differences(backedUp, current);
    if (!Interruption::claimResult())
        return kExitInterrupted;
    if (!differing.isEmpty())
        return fail(QStringLiteral(
                        "The instrument's performance is not the one in the backup; blocks that differ: %1.")
                        .arg(differing.join(QStringLiteral(", "))));
    Console::out(QStringLiteral("The instrument holds the backup's performance."));
    return kExitSuccess;
}

QString BackupCommands::libraryOf(const QString &path, QString *problem)
{
    if (!QFileInfo(path).isDir())
        return path;
    QJsonObject manifest;
    if (!BackupFolder::readManifest(path, &manifest, problem))
        return QString();
    const QString library = manifest.value(QLatin1String(BackupFolder::kLibraryKey)).toString();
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
