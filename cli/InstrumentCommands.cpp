#include "cli/InstrumentCommands.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/InstrumentSession.h"
#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/ExportFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kFileNewerVersion = 15;
constexpr int kFileUnsupportedProtocol = 16;

int fail(const QString &line)
{
    Console::error(line);
    return kExitFailure;
}

// The rule the model applies to library file names, checked before any transfer so that
// a bad name costs no time.
bool isLibraryFileName(const QString &path)
{
    const QFileInfo info(path);
    return !info.completeBaseName().isEmpty() &&
           info.suffix().compare(QLatin1String("QLB"), Qt::CaseInsensitive) == 0;
}

// A command leaves Auto Sync to the window: it sends and fetches only what it is asked to,
// and the saved switch is put back when the session ends.
void autoSyncOff(ModelMemAPI &model)
{
    model.setIntCurrent(kAutomaticSendReceive, 0);
}

} // namespace

int InstrumentCommands::devices(InstrumentSession &session)
{
    const QStringList names = session.model().deviceNames();
    for (int i = 0; i < names.size(); ++i)
        Console::out(QStringLiteral("%1\t%2").arg(i).arg(names.at(i)));
    return kExitSuccess;
}

int InstrumentCommands::status(InstrumentSession &session, const CliArguments &args)
{
    ModelMemAPI &model = session.model();
    session.waitForLink(InstrumentSession::kLinkWaitMs, true);
    const int connection = model.connectionState();
    const QString state = connection == kOnline     ? QStringLiteral("Online")
                          : connection == kNotReady ? QStringLiteral("Not Ready")
                                                    : QStringLiteral("Offline");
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
    if (!isLibraryFileName(path))
        return fail(QStringLiteral("File save error."));
    ModelMemAPI &model = session.model();
    QString problem;
    if (!session.waitOnline(&problem))
        return fail(problem);
    // Saving with Auto Sync on would fetch the performance a second time.
    autoSyncOff(model);
    if (!model.manager()->requestPerformance())
        return fail(session.linkProblem());
    const int result = session.waitForTransfer();
    if (result != 0)
        return fail(InstrumentSession::transferProblem(result));
    ModelMemAPI::PerformanceSummary summary;
    if (!model.currentPerformanceSummary(&summary))
        return fail(QStringLiteral("The instrument sent no performance."));
    if (!model.saveLibrary(path))
        return fail(QStringLiteral("File save error."));
    Console::out(summary.name + QLatin1Char('\t') + summary.date);
    return kExitSuccess;
}

int InstrumentCommands::send(InstrumentSession &session, const CliArguments &args)
{
    ModelMemAPI &model = session.model();
    // Loading with Auto Sync on would start a send of its own, ahead of ours.
    autoSyncOff(model);
    if (!model.loadLibrary(args.arguments.at(0)))
        return fail(QStringLiteral("File load error."));
    // The window only warns here and leaves sending to its user; a command sends nothing
    // that the program itself would not send automatically.
    if (model.lastFileResult() == kFileNewerVersion)
        return fail(ModelParameters::resultMessage(kFileNewerVersion));
    if (model.lastFileResult() == kFileUnsupportedProtocol)
        return fail(
            QStringLiteral("The performance in this file is of a protocol version that cannot be sent."));
    if (model.getStrCurrent(kPerformanceEditBufferData).isEmpty())
        return fail(QStringLiteral("The file holds no performance."));

    // Loading selects the instrument the file names; the command sends to the one chosen.
    if (model.currentDeviceIndex() != session.chosenDevice())
        model.selectDevice(session.chosenDevice());
    QString problem;
    if (!session.waitOnline(&problem))
        return fail(problem);
    if (!model.manager()->isCompatibleProtocolVersionWithDevice(model.getIntCurrent(kProtocolVersion)))
        return fail(QStringLiteral("The performance in this file cannot be sent to this instrument."));
    if (!model.manager()->sendPerformance()) {
        // Refused before anything went out; the session's end stops the pending watchdog.
        if (model.communicationState() != 0)
            return fail(QStringLiteral("The performance in this file is damaged."));
        return fail(session.linkProblem());
    }
    const int result = session.waitForTransfer();
    if (result != 0)
        return fail(InstrumentSession::transferProblem(result));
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
    if (!model.requestSongList()) {
        fail(session.linkProblem());
        return false;
    }
    const int result = session.waitForTransfer();
    if (result != 0) {
        fail(InstrumentSession::transferProblem(result));
        return false;
    }
    return true;
}

int InstrumentCommands::songs(InstrumentSession &session, const CliArguments &args)
{
    if (!fetchSongList(session, args.sortMode))
        return kExitFailure;
    for (const SongList::Entry &entry : session.model().songList())
        Console::out(QStringLiteral("%1\t%2\t%3").arg(entry.number).arg(entry.date).arg(entry.name));
    return kExitSuccess;
}

int InstrumentCommands::exportSong(InstrumentSession &session, const CliArguments &args)
{
    const int number = args.arguments.at(0).toInt();
    const QString folder = args.arguments.value(1, QStringLiteral("."));
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return fail(QStringLiteral("There is no folder \"%1\".").arg(folder));
    if (!folderInfo.isWritable())
        return fail(QStringLiteral("The folder \"%1\" cannot be written to.").arg(folder));

    ModelMemAPI &model = session.model();
    if (!fetchSongList(session, model.sortMode()))
        return kExitFailure;
    bool found = false;
    model.songName(number, &found);
    if (!found)
        return fail(QStringLiteral("The instrument has no song %1.").arg(number));
    if (!model.requestSongData(number))
        return fail(session.linkProblem());
    const int result = session.waitForTransfer();
    if (result != 0)
        return fail(InstrumentSession::transferProblem(result));

    const QString exported = model.lastExportPath();
    QString baseName = QFileInfo(exported).fileName();
    baseName.chop(int(qstrlen(".mid")));
    const QDir target(QFileInfo(folder).absoluteFilePath());
    const ExportFolder targetFolder(target.path(), {});
    // Another program may take a free name between the look and the copy; copying never
    // overwrites, so try the next free name then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = targetFolder.freeFileName(baseName);
        if (name.isEmpty())
            break;
        const QString path = target.filePath(name);
        if (QFile::copy(exported, path)) {
            Console::out(QDir::cleanPath(path));
            return kExitSuccess;
        }
        if (!QFileInfo::exists(path))
            return fail(QStringLiteral("Cannot write \"%1\".").arg(QDir::toNativeSeparators(path)));
    }
    return fail(QStringLiteral("No free file name for the song in \"%1\".").arg(folder));
}
