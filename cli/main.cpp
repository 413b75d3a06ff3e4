#include "cli/CliArguments.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/FileCommands.h"
#include "cli/InstrumentCommands.h"
#include "cli/InstrumentSession.h"
#include "instrument/VirtualInstrumentChoice.h"

#include <QCoreApplication>

namespace {

int runInstrumentCommand(const CliArguments &args, const VirtualInstrumentChoice &choice)
{
    InstrumentSession session;
    QString error;
    if (!session.open(choice, &error) || !session.chooseDevice(args.device, &error)) {
        Console::error(error);
        return kExitFailure;
    }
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
    return InstrumentCommands::exportSong(session, args);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvel"));
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    // The option takes an optional value, which QCommandLineParser cannot express.
    QStringList arguments = QCoreApplication::arguments();
    const VirtualInstrumentChoice choice = VirtualInstrumentChoice::take(&arguments);

    CliArguments args;
    QString error;
    QString helpText;
    switch (CliArguments::parse(arguments, &args, &error, &helpText)) {
    case CliArguments::Outcome::Help:
        Console::out(helpText.trimmed());
        return kExitSuccess;
    case CliArguments::Outcome::Version:
        Console::out(QCoreApplication::applicationName() + QLatin1Char(' ') +
                     QCoreApplication::applicationVersion());
        return kExitSuccess;
    case CliArguments::Outcome::UsageError:
        Console::error(QStringLiteral("quorvane-cli: %1 See quorvane-cli --help.").arg(error));
        return kExitUsage;
    case CliArguments::Outcome::Run:
        break;
    }

    if (args.command == QLatin1String("info"))
        return FileCommands::info(args);
    if (args.command == QLatin1String("convert-syx"))
        return FileCommands::convertSyx(args);
    return runInstrumentCommand(args, choice);
}
