#include "cli/InstrumentCommands.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/InputFile.h"
#include "cli/InstrumentSession.h"
#include "cli/Interruption.h"
#include "model/DisplayText.h"
#include "model/ExportFolder.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblem.h"
#include "model/LibraryProblemText.h"
#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"
#include "model/ReadComparison.h"
#include "model/ResultCodes.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongListEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

int fail(const QString &line)
{
    Console::error(line);
    return kExitFailure;
}

} // namespace

// The session's model keeps the switch to itself.
void InstrumentCommands::autoSyncOff(ModelMemAPI &model)
{
    model.setIntCurrent(kAutomaticSendReceive, 0);
}

int InstrumentCommands::devices(InstrumentSession &session)
{
    const QStringList names = session.model().deviceNames();
    if (!Interruption::claimResult())
        return kExitInterrupted;
    // Read by scripts: the same in every language.
    for (int i = 0; i < names.size(); ++i)
        Console::out(QStringLiteral("%1\t%2").arg(i).arg(names.at(i)));
    return kExitSuccess;
}

int InstrumentCommands::status(InstrumentSession &session, const CliArguments &args)
{
    ModelMemAPI &model = session.model();
    session.waitForLink(InstrumentSession::kLinkWaitMs);
    const int connection = model.connectionState();
    // The field names and states are read by scripts: the same in every language. The message is
    // the program's own, translated as in the window.
    const QString state = connection == kOnline     ? QStringLiteral("Online")
                          : connection == kNotReady ? QStringLiteral("Not Ready")
                                                    : QStringLiteral("Offline");
    // A held connection may still be interrupted; without one, the report is the result.
    if (args.holdSeconds == 0 && !Interruption::claimResult())
        return kExitInterrupted;
    Console::out(QStringLiteral("connection: ") + state);
    Console::out(QStringLiteral("firmware: ") + model.firmwareVersionString());
    Console::out(QStringLiteral("message: ") + ModelParameters::resultMessage(model.statusMessageResult()));
    const int exitCode = connection == kOnline ? int(kExitSuccess) : fail(session.linkProblem());
    session.hold(args.holdSeconds);
    return exitCode;
}

int InstrumentCommands::receive(InstrumentSession &session, const CliArguments &args)
{
    const QString path = args.arguments.at(0);
    const LibraryFile::Existing existing =
        args.overwrite ? LibraryFile::Existing::Replace : LibraryFile::Existing::Keep;
    // Checked before the instrument is asked, so that a transfer is not made for nothing; the
    // save checks again, and creates the file only while the name is free.
    const QFileInfo target(path);
    const LibraryProblem refused = LibraryFile::saveProblem(target.path(), target.fileName(), true, existing);
    if (refused != LibraryProblem::None)
        return fail(saveFailure(path, refused));
    ModelMemAPI &model = session.model();
    QString problem;
    if (!session.waitOnline(&problem))
        return fail(problem);
    // Saving with Auto Sync on would fetch the performance a second time.
    autoSyncOff(model);
    QByteArray bulk;
    if (!receivePerformance(session, &bulk))
        return kExitFailure;
    if (args.verify) {
        QByteArray again;
        if (!receivePerformance(session, &again))
            return kExitFailure;
        const QString difference = ReadComparison::firstDifference(bulk, again);
        if (!difference.isEmpty()) {
            //: %1 the block's address, three hex bytes: "31 05 00"
            return fail(tr("The two reads differ at block %1.").arg(difference));
        }
    }
    ModelMemAPI::PerformanceSummary summary;
    if (!model.currentPerformanceSummary(&summary))
        return fail(tr("The instrument sent no performance."));
    if (!Interruption::claimResult())
        return kExitInterrupted;
    LibraryProblem saveProblem = LibraryProblem::None;
    QString reason;
    if (!model.saveLibrary(path, &saveProblem, &reason, existing))
        return fail(saveFailure(path, saveProblem, reason));
    // NAME<TAB>DATE, read by scripts.
    Console::out(DisplayText::printable(Console::withoutPadding(summary.name)) + QLatin1Char('\t') +
                 DisplayText::printable(summary.date));
    return kExitSuccess;
}

bool InstrumentCommands::receivePerformance(InstrumentSession &session, QByteArray *bulk)
{
    ModelMemAPI &model = session.model();
    QString problem;
    if (!session.finishTransfer(model.manager()->requestPerformance(), &problem)) {
        fail(problem);
        return false;
    }
    *bulk = model.getStrCurrent(kPerformanceEditBufferData).toLatin1();
    return true;
}

QString InstrumentCommands::saveFailure(const QString &path, LibraryProblem problem, const QString &reason)
{
    const QString line = Console::libraryProblem(LibraryProblemText::saveError(), path, problem, reason);
    if (problem != LibraryProblem::Exists)
        return line;
    //: %1 the line for the failed save: "File save error. "Pad.QLB": ..."
    return tr("%1 Give --overwrite to replace it.").arg(line);
}

int InstrumentCommands::send(InstrumentSession &session, const CliArguments &args)
{
    const int exitCode = sendLibrary(session, args.arguments.at(0), args.verify);
    if (exitCode == kExitSuccess && args.verify)
        Console::out(tr("Sent and verified."));
    return exitCode;
}

int InstrumentCommands::sendLibrary(InstrumentSession &session, const QString &path, bool verify)
{
    ModelMemAPI &model = session.model();
    // Loading with Auto Sync on would start a send of its own, ahead of ours.
    autoSyncOff(model);
    // Checked first, so that nothing but a regular library file reaches the model.
    LibraryProblem problem = InputFile::libraryProblem(path);
    if (problem == LibraryProblem::None)
        model.loadLibrary(path, &problem);
    if (problem != LibraryProblem::None)
        return fail(Console::libraryProblem(LibraryProblemText::loadError(), path, problem));
    // The window only warns here and leaves sending to its user; a command sends nothing
    // that the program itself would not send automatically.
    if (model.lastFileResult() == kFileNewerVersion)
        return fail(ModelParameters::resultMessage(kFileNewerVersion));
    if (model.lastFileResult() == kFileUnknownVersion)
        return fail(tr("The performance in this file is of a protocol version that cannot be sent."));
    if (model.getStrCurrent(kPerformanceEditBufferData).isEmpty())
        return fail(tr("The file holds no performance."));

    // Loading selects the instrument the file names; the command sends to the one chosen.
    if (model.currentDeviceIndex() != session.chosenDevice())
        model.selectDevice(session.chosenDevice());
    QString linkProblem;
    if (!session.waitOnline(&linkProblem))
        return fail(linkProblem);
    if (!model.manager()->isCompatibleProtocolVersionWithDevice(model.getIntCurrent(kProtocolVersion)))
        return fail(tr("The performance in this file cannot be sent to this instrument."));
    if (!model.manager()->sendPerformance()) {
        // Refused before anything went out.
        if (model.getIntCurrent(kCommunicationResult) == kResultPerformanceDamaged)
            return fail(tr("The performance in this file is damaged; nothing was sent."));
        return fail(session.linkProblem());
    }
    const QByteArray sent = model.getStrCurrent(kPerformanceEditBufferData).toLatin1();
    const int result = session.waitForTransfer();
    if (result != 0)
        return fail(session.transferProblem(result));
    if (verify) {
        // The instrument acknowledges a write without saying what it kept: it is read back.
        QByteArray kept;
        if (!receivePerformance(session, &kept))
            return kExitFailure;
        const QStringList differing =
            ReadComparison::differencesAfterSend(sent, quint32(model.getIntCurrent(kProtocolVersion)), kept);
        if (!differing.isEmpty())
            return fail(ReadComparison::keptDifferentText(differing));
    }
    // The instrument has the performance: a signal from here on changes nothing.
    if (!Interruption::claimResult())
        return kExitInterrupted;
    return kExitSuccess;
}

bool InstrumentCommands::fetchSongList(InstrumentSession &session, int sortMode)
{
    ModelMemAPI &model = session.model();
    QString problem;
    if (!session.waitOnline(&problem)) {
        fail(problem);
        return false;
    }
    model.setSortMode(sortMode);
    if (!session.finishTransfer(model.requestSongList(), &problem)) {
        fail(problem);
        return false;
    }
    return true;
}

int InstrumentCommands::songs(InstrumentSession &session, const CliArguments &args)
{
    if (!fetchSongList(session, args.sortMode))
        return kExitFailure;
    if (!Interruption::claimResult())
        return kExitInterrupted;
    // NUMBER<TAB>DATE<TAB>NAME, read by scripts.
    for (const SongListEntry &entry : session.model().songList())
        Console::out(QStringLiteral("%1\t%2\t%3")
                         .arg(entry.number)
                         .arg(entry.date)
                         .arg(DisplayText::printable(entry.name)));
    return kExitSuccess;
}

int InstrumentCommands::exportSong(InstrumentSession &session, const CliArguments &args)
{
    const QString folder = args.arguments.value(args.allSongs ? 0 : 1, QStringLiteral("."));
    const QString folderProblem = Console::outputFolderProblem(folder);
    if (!folderProblem.isEmpty())
        return fail(folderProblem);

    ModelMemAPI &model = session.model();
    if (!fetchSongList(session, model.sortMode()))
        return kExitFailure;
    const QDir target(QFileInfo(folder).absoluteFilePath());
    if (!args.allSongs) {
        const int number = args.arguments.at(0).toInt();
        bool found = false;
        model.songName(number, &found);
        if (!found)
            return fail(tr("The instrument has no song %1.").arg(number));
        QString problem;
        if (!exportOne(session, number, target, true, &problem))
            return fail(problem);
        return kExitSuccess;
    }
    // Every song of the list; one that fails is reported and the others still go. The last
    // one's copy is the end of the command's result.
    int exitCode = kExitSuccess;
    const QList<SongListEntry> songs = model.songList();
    for (int i = 0; i < songs.size(); ++i) {
        const SongListEntry &entry = songs.at(i);
        if (Interruption::requested())
            return kExitInterrupted;
        QString problem;
        if (!exportOne(session, entry.number, target, i == songs.size() - 1, &problem)) {
            //: %1 the song's number, %2 its name, %3 why it was not exported
            fail(tr("Song %1 (%2): %3")
                     .arg(QString::number(entry.number), DisplayText::printable(entry.name), problem));
            exitCode = kExitFailure;
        }
    }
    return exitCode;
}

bool InstrumentCommands::exportOne(InstrumentSession &session, int number, const QDir &target, bool last,
                                   QString *problem)
{
    ModelMemAPI &model = session.model();
    if (!session.finishTransfer(model.requestSongData(number), problem))
        return false;

    if (last && !Interruption::claimResult())
        return false;
    const QString exported = model.lastExportPath();
    QString baseName = QFileInfo(exported).fileName();
    baseName.chop(int(qstrlen(".mid")));
    const ExportFolder targetFolder(target.path(), {});
    // Another program may take a free name between the look and the copy; copying never
    // overwrites, so try the next free name then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = targetFolder.freeFileName(baseName);
        if (name.isEmpty())
            break;
        const QString path = target.filePath(name);
        if (QFile::copy(exported, path)) {
            Console::out(DisplayText::printable(QDir::cleanPath(path)));
            return true;
        }
        if (!QFileInfo::exists(path)) {
            *problem = tr("Cannot write %1.").arg(Console::quoted(path));
            return false;
        }
    }
    *problem = tr("No free file name for the song in %1.").arg(Console::quoted(target.path()));
    return false;
}
