/*
 * Turns the command line into an outcome, an optional absolute file path and an error text, and
 * supplies the usage and help text that main prints for every outcome but Run. parse lets
 * VirtualInstrumentChoice take its arguments first, then walks the rest once from the second,
 * returning at the first help, version or unknown option.
 */
#include "app/ProgramOptions.h"

#include <QDir>

ProgramOptions ProgramOptions::parse(QStringList arguments, const QString &workingFolder)
{
    ProgramOptions options;
    // Taken before the loop, which treats every other dash argument but help and version as
    // unknown.
    options.virtualInstrument = VirtualInstrumentChoice::take(&arguments);

    bool optionsEnded = false;
    bool havePath = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // After "--", every argument is a path, even one that begins with a dash.
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" has size 1, so it counts as a path rather than an option.
        if (!optionsEnded && arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) {
            if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
                options.outcome = Outcome::Help;
                return options;
            }
            if (arg == QLatin1String("--version")) {
                options.outcome = Outcome::Version;
                return options;
            }
            // Any other option ends parsing: "-x" gives "unknown option '-x'" and no path.
            options.outcome = Outcome::UsageError;
            options.error = tr("unknown option '%1'").arg(arg);
            return options;
        }
        // Only the first file counts; further ones are ignored, as a file manager may pass
        // several when one is meant.
        if (!havePath) {
            havePath = true;
            // An empty argument still uses up the one path slot, leaving path empty.
            if (!arg.isEmpty())
                options.path = QDir(workingFolder).absoluteFilePath(arg);
        }
    }
    return options;
}

QString ProgramOptions::usageLine()
{
    //: %1 the program's synopsis, as typed
    return tr("Usage: %1").arg(QStringLiteral("quorvane [--virtual-instrument[=FOLDER]] [FILE.QLB]"));
}

QString ProgramOptions::helpText()
{
    //: Keep FILE.QLB, the options and QUORVANE_VIRTUAL_INSTRUMENT as they are, and the
    //: descriptions in their column.
    return usageLine() + QStringLiteral("\n\n") +
           tr("Desktop companion for the VESPERA synthesizer.\n\n"
              "  FILE.QLB                       open this library file; when Quorvane already\n"
              "                                 runs, it opens the file there\n"
              "  --virtual-instrument[=FOLDER]  add a simulated VESPERA to the devices, with the\n"
              "                                 built-in content or the content of FOLDER\n"
              "                                 (also: QUORVANE_VIRTUAL_INSTRUMENT=[FOLDER])\n"
              "  --help                         show this text\n"
              "  --version                      show the version\n");
}
