/*
 * Sends results to standard output and messages to standard error, where a progress line may stand
 * until the next message. Two flags are shared: one for failed output, which stays set, and one
 * for a progress line still on screen. Every method that writes to standard error except progress
 * first calls eraseProgress, so its line does not run on after a progress text.
 */
#include "cli/Console.h"

#include "cli/Interruption.h"
#include "model/DisplayText.h"
#include "model/LibraryProblemText.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

// Set by out or finishOutput on failure and never cleared, so outputOk reports any earlier
// failure.
bool g_outputFailed = false;
// True while a progress line without a newline is on standard error.
bool g_progressShown = false;

bool writeLine(std::FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    const bool written =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    // The flush always runs, and the result is false when either the write or the flush failed.
    return std::fflush(stream) == 0 && written;
}

void eraseProgress()
{
    if (!g_progressShown)
        return;
    // The carriage return goes back to the line's start and ESC [K clears to its end.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    g_progressShown = false;
}

} // namespace

void Console::out(const QString &line)
{
    if (!writeLine(stdout, line))
        g_outputFailed = true;
}

void Console::error(const QString &line)
{
    eraseProgress();
    // A command stopped by the user fails for that reason alone; main says so once.
    if (!Interruption::requested())
        writeLine(stderr, line);
}

void Console::interrupted()
{
    eraseProgress();
    writeLine(stderr, tr("Interrupted."));
}

void Console::hint(const QString &line)
{
    eraseProgress();
    writeLine(stderr, line);
}

bool Console::outputOk()
{
    return !g_outputFailed;
}

bool Console::finishOutput()
{
    // ferror also catches a failure from an earlier buffered write that returned normally.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        g_outputFailed = true;
    return !g_outputFailed;
}

QString Console::quoted(const QString &path)
{
    return QLatin1Char('"') + DisplayText::printable(QDir::toNativeSeparators(path)) + QLatin1Char('"');
}

QString Console::libraryProblem(const QString &message, const QString &path, LibraryProblem problem,
                                const QString &reason)
{
    const QString cause = LibraryProblemText::cause(problem, QFileInfo(path).fileName(), reason);
    if (cause.isEmpty()) {
        //: %1 the message ("File load error."), %2 the file's name in quotes
        return tr("%1 %2").arg(message, quoted(path));
    }
    //: %1 the message ("File load error."), %2 the file's name in quotes, %3 why, a sentence
    return tr("%1 %2: %3").arg(message, quoted(path), cause);
}

QString Console::outputFolderProblem(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return tr("There is no folder %1.").arg(quoted(folder));
    if (!info.isWritable())
        return tr("The folder %1 cannot be written to.").arg(quoted(folder));
    return QString();
}

QString Console::withoutPadding(QString name)
{
    // Trims only trailing characters: "Pad  " gives "Pad", and a name of spaces alone gives an
    // empty string.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char(' ')) || name.endsWith(QChar(0))))
        name.chop(1);
    return name;
}

void Console::progress(const QString &text)
{
    // Off a terminal nothing is drawn, so the flag stays false and eraseProgress does nothing.
    if (!::isatty(STDERR_FILENO))
        return;
    if (text.isEmpty()) {
        eraseProgress();
        return;
    }
    // From the line's start, clearing what a longer earlier line left.
    const QByteArray bytes = '\r' + text.toLocal8Bit() + "\033[K";
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
    g_progressShown = true;
}
