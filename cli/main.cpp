#include "cli/BackupCommands.h"
#include "cli/CliArguments.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileCommands.h"
#include "cli/InstrumentCommands.h"
#include "cli/InstrumentSession.h"
#include "cli/Interruption.h"
#include "desktop/ProgramIdentity.h"
#include "desktop/Translations.h"
#include "instrument/VirtualInstrumentChoice.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// The tool's messages are its own lines; Qt's warnings would add others.
void dropQtMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// The arguments as the file system names them. An argument whose bytes are not valid in the
// file-name encoding is refused: any text made of it would name another file. Returns the
// first such argument's index, or -1.
int decodeArguments(int argc, char *argv[], QStringList *arguments)
{
    int undecodable = -1;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QFile::decodeName(bytes);
        if (QFile::encodeName(text) != bytes && undecodable < 0)
            undecodable = i;
        arguments->append(text);
    }
    return undecodable;
}

// The bytes of an argument for a message: ASCII as it is, the rest as \xHH.
QString escapedBytes(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return text;
}

int runOnInstrument(InstrumentSession &session, const CliArguments &args)
{
    const QString &command = args.command;
    if (command == QLatin1String("devices"))
        return InstrumentCommands::devices(session);
    if (command == QLatin1String("status"))
        return InstrumentCommands::status(session, args);
    if (command == QLatin1String("receive"))
        return InstrumentCommands::receive(session, args);
    if (command == QLatin1String("send"))
        return InstrumentCommands::send(session, args);
    if (command == QLatin1String("songs"))
        return InstrumentCommands::songs(session, args);
    if (command == QLatin1String("backup"))
        return BackupCommands::backup(session, args);
    if (command == QLatin1String("restore"))
        return BackupCommands::restore(session, args);
    return InstrumentCommands::exportSong(session, args);
}

int runInstrumentCommand(const CliArguments &args, const VirtualInstrumentChoice &choice)
{
    InstrumentSession session;
    QString error;
    if (!session.open(choice, &error) || !session.chooseDevice(args.device, &error)) {
        Console::error(error);
        return kExitFailure;
    }
    const int exitCode = runOnInstrument(session, args);
    // Taking the link down takes a moment, in which a signal no longer changes the outcome.
    return Interruption::claimResult() ? exitCode : int(kExitInterrupted);
}

int runCommand(const CliArguments &args, const VirtualInstrumentChoice &choice)
{
    if (args.command == QLatin1String("info"))
        return FileCommands::info(args);
    if (args.command == QLatin1String("convert-syx"))
        return FileCommands::convertSyx(args);
    if (args.command == QLatin1String("verify"))
        return BackupCommands::verify(args, choice);
    return runInstrumentCommand(args, choice);
}

} // namespace

int main(int argc, char *argv[])
{
    Interruption::install();
    qInstallMessageHandler(dropQtMessage);
    QCoreApplication app(argc, argv);
    Translations::install();
    QCoreApplication::setOrganizationName(ProgramIdentity::kOrganization);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    QStringList arguments;
    const int undecodable = decodeArguments(argc, argv, &arguments);
    if (undecodable >= 0) {
        //: %1 an argument's bytes, those beyond ASCII as \xHH
        Console::error(
            QCoreApplication::translate(
                "QuorvaneCli", "The name \"%1\" cannot be used: it is not valid in the file names' encoding.")
                .arg(escapedBytes(argv[undecodable])));
        return kExitFailure;
    }
    // The option takes an optional value, which QCommandLineParser cannot express.
    const VirtualInstrumentChoice choice = VirtualInstrumentChoice::take(&arguments);

    CliArguments args;
    QString error;
    QString helpText;
    int exitCode = kExitSuccess;
    switch (CliArguments::parse(arguments, &args, &error, &helpText)) {
    case CliArguments::Outcome::Help:
        Console::out(helpText.trimmed());
        break;
    case CliArguments::Outcome::Version:
        // The program's name and version, the same in every language.
        Console::out(QCoreApplication::applicationName() + QLatin1Char(' ') +
                     QCoreApplication::applicationVersion());
        break;
    case CliArguments::Outcome::UsageError:
        //: %1 what is wrong with the command line, a sentence
        Console::error(QCoreApplication::translate("QuorvaneCli", "quorvane-cli: %1 See quorvane-cli --help.")
                           .arg(error));
        return kExitUsage;
    case CliArguments::Outcome::Run:
        exitCode = runCommand(args, choice);
        break;
    }
    // Interrupted before the command's result was out: nothing of it counts.
    if (!Interruption::claimResult()) {
        Console::interrupted();
        return kExitInterrupted;
    }
    // What was printed is the command's result: losing it is a failure.
    if (!Console::finishOutput()) {
        Console::error(QCoreApplication::translate("QuorvaneCli", "Cannot write to standard output."));
        return kExitFailure;
    }
    return exitCode;
}
