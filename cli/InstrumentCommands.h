#pragma once

#include "cli/CliArguments.h"
#include "model/LibraryProblem.h"

#include <QCoreApplication>

class InstrumentSession;
class ModelMemAPI;
class QByteArray;
class QDir;
class QString;

// The commands that talk to an instrument through an open session, whose device is already
// chosen. Each returns an ExitCode and, on failure, has written its one line to standard error.
class InstrumentCommands
{
    Q_DECLARE_TR_FUNCTIONS(InstrumentCommands)

public:
    static int devices(InstrumentSession &session);
    static int status(InstrumentSession &session, const CliArguments &args);
    static int receive(InstrumentSession &session, const CliArguments &args);
    static int send(InstrumentSession &session, const CliArguments &args);
    static int songs(InstrumentSession &session, const CliArguments &args);
    static int exportSong(InstrumentSession &session, const CliArguments &args);

    // Sends the performance of a library file; with verify, reads it back and compares it
    // with what was sent, naming the blocks that differ. Returns an ExitCode.
    static int sendLibrary(InstrumentSession &session, const QString &path, bool verify);
    // Receives the instrument's performance into the model and gives its bulk; false after
    // reporting why not.
    static bool receivePerformance(InstrumentSession &session, QByteArray *bulk);
    // Fetches the song list in the given order; false after reporting why not.
    static bool fetchSongList(InstrumentSession &session, int sortMode);
    // A command leaves Auto Sync to the window: it sends and fetches only what it is asked to.
    static void autoSyncOff(ModelMemAPI &model);

private:
    // The line for a failed save of a received performance.
    static QString saveFailure(const QString &path, LibraryProblem problem,
                               const QString &reason = QString());
    // Fetches one song and copies it into target under a free name, printing the path;
    // false with *problem when it fails. The last song's copy claims the command's result
    // first (false without a problem when the user interrupted before).
    static bool exportOne(InstrumentSession &session, int number, const QDir &target, bool last,
                          QString *problem);
};
