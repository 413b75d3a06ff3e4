#pragma once

#include "instrument/VirtualInstrumentChoice.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The window program's command line: [--virtual-instrument[=FOLDER]] [FILE.QLB].
// Decided before anything else, so that --help and --version never reach a running instance.
struct ProgramOptions
{
    Q_DECLARE_TR_FUNCTIONS(ProgramOptions)

public:
    enum class Outcome { Run, Help, Version, UsageError };

    Outcome outcome = Outcome::Run;
    VirtualInstrumentChoice virtualInstrument;
    QString path; // the library file to open, absolute; empty for none
    QString error;

    // arguments[0] is the program. Relative paths are made absolute against workingFolder:
    // a running instance has a working folder of its own.
    static ProgramOptions parse(QStringList arguments, const QString &workingFolder);

    static QString usageLine();
    static QString helpText();
};
