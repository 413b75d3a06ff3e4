#pragma once

#include <QString>

// The tool's two output streams: results on standard output, the one line that says what
// went wrong on standard error.
class Console
{
public:
    static void out(const QString &line);
    static void error(const QString &line);
    // The line for a command the user interrupted; other errors are then not shown.
    static void interrupted();
    // False once a write or flush of standard output failed (a full disk, a closed pipe).
    static bool outputOk();
    // Flushes standard output; false when it or an earlier write failed.
    static bool finishOutput();

    // A performance name without the spaces (or zero bytes) that pad it to its fixed length.
    static QString withoutPadding(QString name);

    // A progress line on standard error, shown only on a terminal; an empty text erases it.
    static void progress(const QString &text);
};
