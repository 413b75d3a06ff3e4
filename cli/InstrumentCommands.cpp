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
#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"
#include "model/ResultCodes.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongListEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fail(const QString &line)
{
    Console::error(line);
    return kExitFailure;
}

// The rule the model applies to library file names, checked before any transfer so that
// a bad name costs no time; "" when the name is good.
QString nameProblem(const QString &path)
{
    switch (LibraryFile::nameProblem(QFileInfo(path).fileName())) {
    case LibraryFile::NameProblem::None:
        return QString();
    case LibraryFile::NameProblem::Empty:
    case LibraryFile::NameProblem::WrongSuffix:
        return QStringLiteral("not a library file name (it must end in .%1)")
            .arg(QLatin1String(LibraryFile::kSuffix));
    case LibraryFile::NameProblem::NoBaseName:
        return QStringLiteral(
                   "not a library file name (it needs a name before .%1 and may not start with a dot)")
            .arg(QLatin1String(LibraryFile::kSuffix));
    case LibraryFile::NameProblem::InvalidCharacters:
        return QStringLiteral("the name holds a character a library file name may not hold");
    case LibraryFile::NameProblem::TooLong:
        return QStringLiteral("the name is too long (at most %1 bytes)").arg(LibraryFile::kMaxNameBytes);
    }
    return QString();
}

// The cause of a failed save, as a line's end.
QString saveFailure(LibraryProblem problem, const QString &reason)
{
    switch (problem) {
    case LibraryProblem::NoPerformance:
        return QStringLiteral("there is no performance to save");
    case LibraryProblem::NotAFile:
        return QStringLiteral("not a regular file");
    case LibraryProblem::NotWritable:
        return QStringLiteral("the file cannot be written to");
    case LibraryProblem::WriteFailed:
        // The system's words for a full disk, as the tool says it elsewhere.
        for (const int full : {ENOSPC, EFBIG, EDQUOT}) {
            if (reason == QString::fromLocal8Bit(std::strerror(full)))
                return QStringLiteral("the disk is full");
        }
        if (!reason.isEmpty())
            return QStringLiteral("it could not be written (%1)").arg(reason.toLower());
        break;
    default:
        break;
    }
    return QStringLiteral("it could not be written");
}

QString quoted(const QString &path)
{
    return QLatin1Char('"') + DisplayText::printable(QDir::toNativeSeparators(path)) + QLatin1Char('"');
}

// Why a library file cannot be written at path, checked before the instrument is asked so
// that a transfer is not made for nothing; "" when it can.
QString outputProblem(const QString &path)
{
    const QString badName = nameProblem(path);
    if (!badName.isEmpty())
        return badName;
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) == 0) {
        // A link is followed to an existing file only: writing through a dangling one would
        // create a file of whatever name it holds.
        if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &info) != 0)
            return QStringLiteral("a link to a file that does not exist");
        if (!S_ISREG(info.st_mode))
            return QStringLiteral("not a regular file");
        if (::access(name.constData(), W_OK) != 0)
            return QStringLiteral("the file cannot be written to");
        return QString();
    }
    const QFileInfo file(path);
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    if (::stat(folder.constData(), &info) != 0)
        return QStringLiteral("there is no folder %1").arg(quoted(file.path()));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(quoted(file.path()));
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("the folder %1 cannot be written to").arg(quoted(file.path()));
    return QString();
}

// A command leaves Auto Sync to the window: it sends and fetches only what it is asked to.
// The session's model keeps the switch to itself.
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
    session.waitForLink(InstrumentSession::kLinkWaitMs);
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
    const QString outProblem = outputProblem(path);
    if (!outProblem.isEmpty())
        return fail(QStringLiteral("File save error. %1: %2").arg(quoted(path), outProblem));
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
        return fail(session.transferProblem(result));
    ModelMemAPI::PerformanceSummary summary;
    if (!model.currentPerformanceSummary(&summary))
        return fail(QStringLiteral("The instrument sent no performance."));
    LibraryProblem saveProblem = LibraryProblem::None;
    QString reason;
    if (!model.saveLibrary(path, &saveProblem, &reason))
        return fail(
            QStringLiteral("File save error. %1: %2").arg(quoted(path), saveFailure(saveProblem, reason)));
    Console::out(DisplayText::printable(Console::withoutPadding(summary.name)) + QLatin1Char('\t') +
                 DisplayText::printable(summary.date));
    return kExitSuccess;
}

int InstrumentCommands::send(InstrumentSession &session, const CliArguments &args)
{
    ModelMemAPI &model = session.model();
    // Loading with Auto Sync on would start a send of its own, ahead of ours.
    autoSyncOff(model);
    const QString path = args.arguments.at(0);
    // Checked first, so that nothing but a regular library file reaches the model.
    const QString problem = InputFile::libraryProblem(path);
    if (!problem.isEmpty())
        return fail(QStringLiteral("File load error. %1: %2").arg(quoted(path), problem));
    if (!model.loadLibrary(path))
        return fail(QStringLiteral("File load error. %1: it could not be read").arg(quoted(path)));
    // The window only warns here and leaves sending to its user; a command sends nothing
    // that the program itself would not send automatically.
    if (model.lastFileResult() == kFileNewerVersion)
        return fail(ModelParameters::resultMessage(kFileNewerVersion));
    if (model.lastFileResult() == kFileUnknownVersion)
        return fail(
            QStringLiteral("The performance in this file is of a protocol version that cannot be sent."));
    if (model.getStrCurrent(kPerformanceEditBufferData).isEmpty())
        return fail(QStringLiteral("The file holds no performance."));

    // Loading selects the instrument the file names; the command sends to the one chosen.
    if (model.currentDeviceIndex() != session.chosenDevice())
        model.selectDevice(session.chosenDevice());
    QString linkProblem;
    if (!session.waitOnline(&linkProblem))
        return fail(linkProblem);
    if (!model.manager()->isCompatibleProtocolVersionWithDevice(model.getIntCurrent(kProtocolVersion)))
        return fail(QStringLiteral("The performance in this file cannot be sent to this instrument."));
    if (!model.manager()->sendPerformance()) {
        // Refused before anything went out.
        if (model.getIntCurrent(kCommunicationResult) == kResultPerformanceDamaged)
            return fail(QStringLiteral("The performance in this file is damaged; nothing was sent."));
        return fail(session.linkProblem());
    }
    const int result = session.waitForTransfer();
    if (result != 0)
        return fail(session.transferProblem(result));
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
        fail(session.transferProblem(result));
        return false;
    }
    return true;
}

int InstrumentCommands::songs(InstrumentSession &session, const CliArguments &args)
{
    if (!fetchSongList(session, args.sortMode))
        return kExitFailure;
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
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return fail(QStringLiteral("There is no folder %1.").arg(quoted(folder)));
    if (!folderInfo.isWritable())
        return fail(QStringLiteral("The folder %1 cannot be written to.").arg(quoted(folder)));

    ModelMemAPI &model = session.model();
    if (!fetchSongList(session, model.sortMode()))
        return kExitFailure;
    const QDir target(folderInfo.absoluteFilePath());
    if (!args.allSongs) {
        const int number = args.arguments.at(0).toInt();
        bool found = false;
        model.songName(number, &found);
        if (!found)
            return fail(QStringLiteral("The instrument has no song %1.").arg(number));
        QString problem;
        if (!exportOne(session, number, target, &problem))
            return fail(problem);
        return kExitSuccess;
    }
    // Every song of the list; one that fails is reported and the others still go.
    int exitCode = kExitSuccess;
    for (const SongListEntry &entry : model.songList()) {
        if (Interruption::requested())
            return kExitInterrupted;
        QString problem;
        if (!exportOne(session, entry.number, target, &problem)) {
            fail(QStringLiteral("Song %1 (%2): %3")
                     .arg(entry.number)
                     .arg(DisplayText::printable(entry.name), problem));
            exitCode = kExitFailure;
        }
    }
    return exitCode;
}

bool InstrumentCommands::exportOne(InstrumentSession &session, int number, const QDir &target,
                                   QString *problem)
{
    ModelMemAPI &model = session.model();
    if (!model.requestSongData(number)) {
        *problem = session.linkProblem();
        return false;
    }
    const int result = session.waitForTransfer();
    if (result != 0) {
        *problem = session.transferProblem(result);
        return false;
    }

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
            *problem = QStringLiteral("Cannot write %1.").arg(quoted(path));
            return false;
        }
    }
    *problem = QStringLiteral("No free file name for the song in %1.").arg(quoted(target.path()));
    return false;
}
