#pragma once

#include "model/LibraryProblem.h"

#include <QCoreApplication>
#include <QString>

// The tool's two output streams: results on standard output, the one line that says what
// went wrong on standard error.
class Console
{
    Q_DECLARE_TR_FUNCTIONS(Console)

public:
    static void out(const QString &line);
    static void error(const QString &line);
    // The line for a command the user interrupted; other errors are then not shown.
    static void interrupted();
    // A line on standard error shown even once the user interrupted: what to do to go on.
    static void hint(const QString &line);
    // False once a write or flush of standard output failed (a full disk, a closed pipe).
    static bool outputOk();
    // Flushes standard output; false when it or an earlier write failed.
    static bool finishOutput();

    // A path as the lines show it: in double quotes, control characters escaped.
    static QString quoted(const QString &path);
    // The line for a library file that could not be loaded or saved: the message
    // (LibraryProblemText::loadError or saveError), the file, and why, in the window's words.
    static QString libraryProblem(const QString &message, const QString &path, LibraryProblem problem,
                                  const QString &reason = QString());

    // Why no new file can be made in folder ("There is no folder ..."); empty when one can.
    static QString outputFolderProblem(const QString &folder);

    // A performance name without the spaces (or zero bytes) that pad it to its fixed length.
    static QString withoutPadding(QString name);

    // A progress line on standard error, shown only on a terminal; an empty text erases it.
    static void progress(const QString &text);
};
