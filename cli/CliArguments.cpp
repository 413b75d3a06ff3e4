#include "cli/CliArguments.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <iterator>

namespace {

struct CommandForm
{
    const char *name;
    int minArguments;
    int maxArguments;
    const char *synopsis;
};

const CommandForm kCommands[] = {
    {"devices", 0, 0, "devices"},
    {"status", 0, 0, "status"},
    {"receive", 1, 1, "receive FILE.QLB [--overwrite] [--verify]"},
    {"send", 1, 1, "send FILE.QLB [--verify]"},
    {"songs", 0, 0, "songs [--sort ORDER]"},
    {"export-song", 1, 2, "export-song NUMBER [DIR] | --all [DIR]"},
    {"info", 1, 1, "info FILE.QLB"},
    {"convert-syx", 2, 2, "convert-syx IN.syx OUT.mid [--song N]"},
    {"backup", 0, 1, "backup [DIR] | --resume DIR.partial"},
    {"verify", 1, 1, "verify DIR"},
    {"restore", 1, 1, "restore DIR|FILE.QLB"},
};

const char *const kSortOrders[] = {"name", "name-desc", "date", "date-asc", "number", "number-desc"};

const char kDescription[] =
    "Command-line companion for the VESPERA synthesizer.\n"
    "\n"
    "Commands:\n"
    "  devices                      List the device entries: INDEX<TAB>NAME.\n"
    "  status                       Connect and show the link state, firmware and message.\n"
    "  receive FILE.QLB [--overwrite] [--verify]\n"
    "                               Receive the instrument's performance into a new library\n"
    "                               file. --overwrite replaces an existing file; --verify\n"
    "                               receives it twice and saves it only when both agree.\n"
    "  send FILE.QLB [--verify]     Send the performance of a library file to the instrument;\n"
    "                               --verify reads it back and compares it with what was sent.\n"
    "  songs [--sort ORDER]         List the instrument's songs: NUMBER<TAB>DATE<TAB>NAME.\n"
    "                               ORDER: name (default), name-desc, date (newest first),\n"
    "                               date-asc, number, number-desc.\n"
    "  export-song NUMBER [DIR]     Export a song as a Standard MIDI File into DIR\n"
    "                               (default: the current folder); prints the path.\n"
    "  export-song --all [DIR]      Export every song; prints one path per line.\n"
    "  info FILE.QLB                Show what a library file holds.\n"
    "  convert-syx IN.syx OUT.mid [--song N]\n"
    "                               Convert a captured song dump into a Standard MIDI File;\n"
    "                               IN.syx may be - for standard input.\n"
    "  backup [DIR]                 Back up the performance and every song into a new folder\n"
    "                               \"DEVICE Backup DATE TIME\" in DIR (default: the current\n"
    "                               folder), named so only once whole; prints its path.\n"
    "  backup --resume DIR.partial  Fetch what a stopped or incomplete backup lacks.\n"
    "  verify DIR                   Check every file of a backup against its manifest and,\n"
    "                               with an instrument online, its performance against it.\n"
    "  restore DIR|FILE.QLB         Send a backup's performance, read it back and compare.\n"
    "                               Songs cannot be written back to the instrument.\n"
    "\n"
    "Existing files are never overwritten, except by receive --overwrite and OUT.mid, which\n"
    "are replaced only once the new file is complete. A received performance is kept with\n"
    "device number 0 in its bulk dumps, as the program addresses the instrument, so that send\n"
    "takes back whatever receive saved. Put -- before an argument that starts with -.\n"
    "\n"
    "Every command accepts --virtual-instrument[=FOLDER], which adds the virtual instrument\n"
    "(built-in, or with the content of FOLDER) to the device list.\n"
    "\n"
    "Exit status: 0 success, 1 failure (one line on standard error), 2 usage error,\n"
    "3 backup incomplete (the missing items and why on standard error), 130 interrupted.";

const CommandForm *findCommand(const QString &name)
{
    for (const CommandForm &form : kCommands) {
        if (name == QLatin1String(form.name))
            return &form;
    }
    return nullptr;
}

// The name of the argument at index (0: the first after the command) in the synopsis.
QString argumentName(const CommandForm &form, int index)
{
    QStringList names;
    const QStringList words = QString::fromLatin1(form.synopsis).split(QLatin1Char(' ')).mid(1);
    for (QString word : words) {
        if (word == QLatin1String("|") || word.startsWith(QLatin1String("[--")))
            break;
        word.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        names << word;
    }
    return names.value(index, QStringLiteral("no argument"));
}

// The options each take a value unless named here.
bool takesValue(const QString &name)
{
    return name == QLatin1String("device") || name == QLatin1String("sort") ||
           name == QLatin1String("song") || name == QLatin1String("hold");
}

// An argument that looks like an option but is none: a file or number where the user
// meant one. Found before Qt's parser would split it into letters.
bool unknownDashArgument(const QStringList &arguments, QString *error)
{
    const QStringList known{QStringLiteral("?"),        QStringLiteral("h"),     QStringLiteral("help"),
                            QStringLiteral("help-all"), QStringLiteral("v"),     QStringLiteral("version"),
                            QStringLiteral("device"),   QStringLiteral("sort"),  QStringLiteral("song"),
                            QStringLiteral("hold"),     QStringLiteral("all"),   QStringLiteral("overwrite"),
                            QStringLiteral("verify"),   QStringLiteral("resume")};
    const CommandForm *form = nullptr;
    int positional = -1; // arguments after the command
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            return false;
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) {
            if (positional < 0)
                form = findCommand(argument);
            ++positional;
            continue;
        }
        const QString name =
            argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
        if (known.contains(name)) {
            if (takesValue(name) && !argument.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        // Qt's parser says which long option it does not know.
        if (!form || argument.startsWith(QLatin1String("--")))
            return false;
        *error =
            QStringLiteral("\"%1\" is not an option; %2 expected (put -- before it if it is meant as one). "
                           "Usage: quorvane-cli %3")
                .arg(argument, argumentName(*form, positional), QLatin1String(form->synopsis));
        return true;
    }
    return false;
}

bool parseNumber(const QString &text, int min, int max, int *out)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < min || value > max)
        return false;
    *out = value;
    return true;
}

} // namespace

CliArguments::Outcome CliArguments::parse(const QStringList &arguments, CliArguments *out, QString *error,
                                          QString *helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption deviceOption(
        QStringLiteral("device"),
        QStringLiteral("The device to use (default: the one chosen last in Quorvane)."),
        QStringLiteral("NAME|INDEX"));
    const QCommandLineOption sortOption(QStringLiteral("sort"), QStringLiteral("Order of the song list."),
                                        QStringLiteral("ORDER"));
    const QCommandLineOption songOption(
        QStringLiteral("song"), QStringLiteral("Song number in the dump (default: the first song's)."),
        QStringLiteral("N"));
    QCommandLineOption holdOption(QStringLiteral("hold"), QStringLiteral("Keep the connection open."),
                                  QStringLiteral("SECONDS"));
    holdOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({deviceOption, sortOption, songOption, holdOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands above."),
                                 QStringLiteral("COMMAND [ARGUMENTS]"));

    const QCommandLineOption allOption(QStringLiteral("all"), QStringLiteral("export-song: every song."));
    const QCommandLineOption overwriteOption(QStringLiteral("overwrite"),
                                             QStringLiteral("receive: replace an existing file."));
    const QCommandLineOption verifyOption(
        QStringLiteral("verify"), QStringLiteral("receive: receive twice and save only when both agree."));
    const QCommandLineOption resumeOption(QStringLiteral("resume"),
                                          QStringLiteral("backup: finish a backup that stopped."));
    parser.addOptions({allOption, overwriteOption, verifyOption, resumeOption});
    *helpText = parser.helpText();

    if (unknownDashArgument(arguments, error))
        return Outcome::UsageError;
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return Outcome::UsageError;
    }
    // Qt lists --help-all among the options; the tool has no others to add to the list.
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all")))
        return Outcome::Help;
    if (parser.isSet(versionOption))
        return Outcome::Version;

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        *error = QStringLiteral("No command given.");
        return Outcome::UsageError;
    }
    out->command = positional.takeFirst();
    const CommandForm *form = findCommand(out->command);
    if (!form) {
        *error = QStringLiteral("Unknown command \"%1\".").arg(out->command);
        return Outcome::UsageError;
    }
    out->allSongs = parser.isSet(allOption);
    out->overwrite = parser.isSet(overwriteOption);
    out->verify = parser.isSet(verifyOption);
    out->resume = parser.isSet(resumeOption);
    // With --all, export-song takes only the folder; with --resume, backup needs its folder.
    const int shift = out->allSongs ? 1 : 0;
    if (out->resume && parser.positionalArguments().size() != 2) {
        *error = QStringLiteral("Usage: quorvane-cli %1").arg(QLatin1String(form->synopsis));
        return Outcome::UsageError;
    }
    if (positional.size() + shift < form->minArguments || positional.size() + shift > form->maxArguments) {
        *error = QStringLiteral("Usage: quorvane-cli %1").arg(QLatin1String(form->synopsis));
        return Outcome::UsageError;
    }
    out->arguments = positional;

    const auto onlyFor = [&](const QCommandLineOption &option, const char *command,
                             const char *alsoFor = "") {
        if (parser.isSet(option) && out->command != QLatin1String(command) &&
            out->command != QLatin1String(alsoFor)) {
            *error = QStringLiteral("The option --%1 belongs to the %2 command.")
                         .arg(option.names().constFirst(), QLatin1String(command));
            return false;
        }
        return true;
    };
    if (!onlyFor(sortOption, "songs") || !onlyFor(songOption, "convert-syx") ||
        !onlyFor(holdOption, "status") || !onlyFor(allOption, "export-song") ||
        !onlyFor(overwriteOption, "receive") || !onlyFor(verifyOption, "receive", "send") ||
        !onlyFor(resumeOption, "backup"))
        return Outcome::UsageError;

    out->device = parser.value(deviceOption);
    if (parser.isSet(deviceOption) && out->device.isEmpty()) {
        *error = QStringLiteral("The option --device needs a device name or index.");
        return Outcome::UsageError;
    }
    if (parser.isSet(sortOption)) {
        const QString order = parser.value(sortOption);
        out->sortMode = -1;
        for (int mode = 0; mode < int(std::size(kSortOrders)); ++mode) {
            if (order == QLatin1String(kSortOrders[mode]))
                out->sortMode = mode;
        }
        if (out->sortMode < 0) {
            *error = QStringLiteral("Unknown sort order \"%1\".").arg(order);
            return Outcome::UsageError;
        }
    }
    if (parser.isSet(songOption) &&
        !parseNumber(parser.value(songOption), 0, kLastSongNumber, &out->songNumber)) {
        *error = QStringLiteral("The song number must be 0 to %1.").arg(kLastSongNumber);
        return Outcome::UsageError;
    }
    if (parser.isSet(holdOption) &&
        !parseNumber(parser.value(holdOption), 0, kMaxHoldSeconds, &out->holdSeconds)) {
        *error = QStringLiteral("The hold time must be 0 to %1 seconds.").arg(kMaxHoldSeconds);
        return Outcome::UsageError;
    }
    if (out->command == QLatin1String("export-song") && !out->allSongs) {
        int number = 0;
        if (!parseNumber(out->arguments.constFirst(), 0, kLastSongNumber, &number)) {
            *error = QStringLiteral("The song number must be 0 to %1.").arg(kLastSongNumber);
            return Outcome::UsageError;
        }
    }
    return Outcome::Run;
}

const char *CliArguments::synopsis(const char *command)
{
    const CommandForm *form = findCommand(QLatin1String(command));
    return form ? form->synopsis : "";
}
