#pragma once

#include "cli/CliArguments.h"

#include <QCoreApplication>

// The commands that work on files alone, with no instrument. Each returns an ExitCode and,
// on failure, has written its one line to standard error.
class FileCommands
{
    Q_DECLARE_TR_FUNCTIONS(FileCommands)

public:
    // Shows what a library file holds, without applying it anywhere.
    static int info(const CliArguments &args);
    // Converts a captured song dump into a Standard MIDI File. The output appears only when
    // the conversion succeeded; a file already there is replaced only then.
    static int convertSyx(const CliArguments &args);
};
