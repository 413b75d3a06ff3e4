#pragma once

#include "cli/CliArguments.h"

#include <QCoreApplication>

class InstrumentSession;
class VirtualInstrumentChoice;
class QString;

// The whole instrument in one folder, checked and restored: backup, verify and restore. Each
// returns an ExitCode and, on failure, has written what went wrong to standard error.
class BackupCommands
{
    Q_DECLARE_TR_FUNCTIONS(BackupCommands)

public:
    // The performance (a library file and its bulk dumps), the song list and every song (its
    // bulk dumps and a Standard MIDI File), with a manifest; or, with --resume, what a stopped
    // backup still lacks. kExitIncomplete when something could not be backed up.
    static int backup(InstrumentSession &session, const CliArguments &args);
    // Every file of a backup against its manifest, and its performance against the
    // instrument's when one is chosen and online.
    static int verify(const CliArguments &args, const VirtualInstrumentChoice &choice);
    // Sends a backup's (or a library file's) performance and reads it back.
    static int restore(InstrumentSession &session, const CliArguments &args);

private:
    // The library file of a backup folder, or the file itself.
    static QString libraryOf(const QString &path, QString *problem);
};
