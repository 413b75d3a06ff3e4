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

// One command in the help: its synopsis, which stays as typed, and what it does. A description
// breaks its lines where it likes; they are indented to the column.
struct HelpEntry
{
    const char *synopsis;
    const char *description;
};

// Translated where the help is made.
const HelpEntry kHelpEntries[] = {
    {"devices", QT_TRANSLATE_NOOP("CliArguments", "List the device entries: INDEX<TAB>NAME.")},
    {"status", QT_TRANSLATE_NOOP("CliArguments", "Connect and show the link state, firmware and message.")},
    //: --help, a command's lines: the program indents them; keep each within 60 columns
    {"receive FILE.QLB [--overwrite] [--verify]",
     QT_TRANSLATE_NOOP("CliArguments", "Receive the instrument's performance into a new library\n"
                                       "file. --overwrite replaces an existing file; --verify\n"
                                       "receives it twice and saves it only when both agree.")},
    //: --help, a command's lines: the program indents them; keep each within 60 columns
    {"send FILE.QLB [--verify]",
     QT_TRANSLATE_NOOP("CliArguments", "Send the performance of a library file to the instrument;\n"
                                       "--verify reads it back and compares it with what was sent.")},
    //: --help, a command's lines within 60 columns; the sort orders (name, ...) are typed as they stand
    {"songs [--sort ORDER]",
     QT_TRANSLATE_NOOP("CliArguments", "List the instrument's songs: NUMBER<TAB>DATE<TAB>NAME.\n"
                                       "ORDER: name (default), name-desc, date (newest first),\n"
                                       "date-asc, number, number-desc.")},
    //: --help, a command's lines: the program indents them; keep each within 60 columns
    {"export-song NUMBER [DIR]",
     QT_TRANSLATE_NOOP("CliArguments", "Export a song as a Standard MIDI File into DIR\n"
                                       "(default: the current folder); prints the path.")},
    {"export-song --all [DIR]",
     QT_TRANSLATE_NOOP("CliArguments", "Export every song; prints one path per line.")},
    {"info FILE.QLB", QT_TRANSLATE_NOOP("CliArguments", "Show what a library file holds.")},
    //: --help, a command's lines: the program indents them; keep each within 60 columns
    {"convert-syx IN.syx OUT.mid [--song N]",
     QT_TRANSLATE_NOOP("CliArguments", "Convert a captured song dump into a Standard MIDI File;\n"
                                       "IN.syx may be - for standard input.")},
    //: --help, a command's lines within 60 columns; the folder's name is English: "DEVICE Backup DATE TIME"
    {"backup [DIR]",
     QT_TRANSLATE_NOOP("CliArguments", "Back up the performance and every song into a new folder\n"
                                       "\"DEVICE Backup DATE TIME\" in DIR (default: the current\n"
                                       "folder), named so only once whole; prints its path.")},
    {"backup --resume DIR.partial",
     QT_TRANSLATE_NOOP("CliArguments", "Fetch what a stopped or incomplete backup lacks.")},
    //: --help, a command's lines: the program indents them; keep each within 60 columns
    {"verify DIR",
     QT_TRANSLATE_NOOP("CliArguments", "Check every file of a backup against its manifest and,\n"
                                       "with an instrument online, its performance against it.")},
    //: --help, a command's lines: the program indents them; keep each within 60 columns
    {"restore DIR|FILE.QLB",
     QT_TRANSLATE_NOOP("CliArguments", "Send a backup's performance, read it back and compare.\n"
                                       "Songs cannot be written back to the instrument.")},
};

// The help's column of synopses: a description starts here, or on the next line when the
// synopsis reaches it.
constexpr int kDescriptionColumn = 31;

// A command's lines in the help.
QString helpEntry(const char *synopsis, const QString &description)
{
    QString entry = QLatin1String("  ") + QLatin1String(synopsis);
    const QString indent(kDescriptionColumn, QLatin1Char(' '));
    if (entry.size() < kDescriptionColumn)
        entry = entry.leftJustified(kDescriptionColumn);
    else
        entry += QLatin1Char('\n') + indent;
    return entry + QString(description).replace(QLatin1Char('\n'), QLatin1Char('\n') + indent) +
           QLatin1Char('\n');
}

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
    //: Stands for what a command expects: "\"-x\" is not an option; no argument expected"
    return names.value(index, QCoreApplication::translate("CliArguments", "no argument"));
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
        //: %1 the argument as typed, %2 what the command takes there (FILE.QLB, or "no argument"),
        //: %3 "Usage: quorvane-cli" and the command's synopsis
        *error = QCoreApplication::translate(
                     "CliArguments",
                     "\"%1\" is not an option; %2 expected (put -- before it if it is meant as one). %3")
                     .arg(argument, argumentName(*form, positional), CliArguments::usage(form->name));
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

// Command names, options and their placeholders stay as they are typed; only what they do is
// translated.
QString CliArguments::description()
{
    QString text = tr("Command-line companion for the VESPERA synthesizer.") + QLatin1String("\n\n") +
                   tr("Commands:") + QLatin1Char('\n');
    for (const HelpEntry &entry : kHelpEntries)
        text += helpEntry(entry.synopsis, tr(entry.description));
    text += QLatin1Char('\n');
    //: --help, a paragraph of its own lines
    text += tr("Existing files are never overwritten, except by receive --overwrite and OUT.mid, which\n"
               "are replaced only once the new file is complete. A received performance is kept with\n"
               "device number 0 in its bulk dumps, as the program addresses the instrument, so that send\n"
               "takes back whatever receive saved. Put -- before an argument that starts with -.");
    text += QLatin1String("\n\n");
    //: --help, a paragraph of its own lines
    text += tr("Every command accepts --virtual-instrument[=FOLDER], which adds the virtual instrument\n"
               "(built-in, or with the content of FOLDER) to the device list.");
    text += QLatin1String("\n\n");
    //: --help, a paragraph of its own lines
    text += tr("Exit status: 0 success, 1 failure (one line on standard error), 2 usage error,\n"
               "3 backup incomplete (the missing items and why on standard error), 130 interrupted.");
    return text;
}

CliArguments::Outcome CliArguments::parse(const QStringList &arguments, CliArguments *out, QString *error,
                                          QString *helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description());
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // The value names are placeholders of the synopses above and stay as they are.
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          tr("The device to use (default: the one chosen last in Quorvane)."),
                                          QStringLiteral("NAME|INDEX"));
    const QCommandLineOption sortOption(QStringLiteral("sort"), tr("Order of the song list."),
                                        QStringLiteral("ORDER"));
    const QCommandLineOption songOption(QStringLiteral("song"),
                                        tr("Song number in the dump (default: the first song's)."),
                                        QStringLiteral("N"));
    QCommandLineOption holdOption(QStringLiteral("hold"), tr("Keep the connection open."),
                                  QStringLiteral("SECONDS"));
    holdOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({deviceOption, sortOption, songOption, holdOption});
    parser.addPositionalArgument(QStringLiteral("command"), tr("One of the commands above."),
                                 QStringLiteral("COMMAND [ARGUMENTS]"));

    const QCommandLineOption allOption(QStringLiteral("all"), tr("export-song: every song."));
    const QCommandLineOption overwriteOption(QStringLiteral("overwrite"),
                                             tr("receive: replace an existing file."));
    const QCommandLineOption verifyOption(QStringLiteral("verify"),
                                          tr("receive: receive twice and save only when both agree."));
    const QCommandLineOption resumeOption(QStringLiteral("resume"),
                                          tr("backup: finish a backup that stopped."));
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
        *error = tr("No command given.");
        return Outcome::UsageError;
    }
    out->command = positional.takeFirst();
    const CommandForm *form = findCommand(out->command);
    if (!form) {
        *error = tr("Unknown command \"%1\".").arg(out->command);
        return Outcome::UsageError;
    }
    out->allSongs = parser.isSet(allOption);
    out->overwrite = parser.isSet(overwriteOption);
    out->verify = parser.isSet(verifyOption);
    out->resume = parser.isSet(resumeOption);
    // With --all, export-song takes only the folder; with --resume, backup needs its folder.
    const int shift = out->allSongs ? 1 : 0;
    if ((out->resume && parser.positionalArguments().size() != 2) ||
        positional.size() + shift < form->minArguments || positional.size() + shift > form->maxArguments) {
        *error = usage(form->name);
        return Outcome::UsageError;
    }
    out->arguments = positional;

    const auto onlyFor = [&](const QCommandLineOption &option, const char *command,
                             const char *alsoFor = "") {
        if (parser.isSet(option) && out->command != QLatin1String(command) &&
            out->command != QLatin1String(alsoFor)) {
            //: %1 an option's name, %2 a command's name, both as typed
            *error = tr("The option --%1 belongs to the %2 command.")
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
        *error = tr("The option --device needs a device name or index.");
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
            *error = tr("Unknown sort order \"%1\".").arg(order);
            return Outcome::UsageError;
        }
    }
    const QString songNumberRange = tr("The song number must be 0 to %1.").arg(kLastSongNumber);
    if (parser.isSet(songOption) &&
        !parseNumber(parser.value(songOption), 0, kLastSongNumber, &out->songNumber)) {
        *error = songNumberRange;
        return Outcome::UsageError;
    }
    if (parser.isSet(holdOption) &&
        !parseNumber(parser.value(holdOption), 0, kMaxHoldSeconds, &out->holdSeconds)) {
        *error = tr("The hold time must be 0 to %1 seconds.").arg(kMaxHoldSeconds);
        return Outcome::UsageError;
    }
    if (out->command == QLatin1String("export-song") && !out->allSongs) {
        int number = 0;
        if (!parseNumber(out->arguments.constFirst(), 0, kLastSongNumber, &number)) {
            *error = songNumberRange;
            return Outcome::UsageError;
        }
    }
    return Outcome::Run;
}

QString CliArguments::usage(const char *command)
{
    const CommandForm *form = findCommand(QLatin1String(command));
    //: %1 a command's synopsis as typed: "convert-syx IN.syx OUT.mid [--song N]"
    return tr("Usage: quorvane-cli %1").arg(QLatin1String(form ? form->synopsis : ""));
}
