#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

// Helpers for the tests that run the program in a real X server (under xvfb-run).
namespace X11Session {

constexpr int kWaitMs = 10000;

// Runs a command to its end (at most kWaitMs) and returns what it printed.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr);
QList<WId> visibleWindowsOf(qint64 pid);
QString windowName(WId window);
WId activeWindow();
// The window's top-left corner on the screen.
QPoint windowPosition(WId window);
QImage grab(WId window);
// The pointer's image as the X server shows it now (XFixes), to tell one cursor from another.
QImage cursorImage();
// What a window manager sends when the user closes a window with its close button.
void sendDeleteWindow(WId window);
// A key xdotool holds down while the machine is busy must not repeat into the next window
// that takes the focus.
void switchAutoRepeatOff();

// The first visible window of a process, waiting for it; 0 when none came.
WId waitForWindow(QProcess *process);
// waitForFinished says false for a process that has already finished; this does not.
bool finishes(QProcess *process, int *exitCode, int withinMs = kWaitMs);
void quitInOrder(QProcess *process);

// A user's own folders for program runs: settings, runtime folder, cache, files.
class UserFolders
{
public:
    UserFolders();
    QString path(const char *name) const;
    QProcessEnvironment &environment() { return m_environment; }
    std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments,
                                    const QString &workingFolder = QString());
    // A library file holding the virtual instrument's demo performance, as a user would
    // have received it (through the command-line tool).
    bool makeLibrary(const QString &file);

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
};

} // namespace X11Session
