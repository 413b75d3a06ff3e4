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
// Waits until a window manager handles new windows (frames one of our own); false when none
// did within kWaitMs.
bool waitForWindowManager();
// openbox on the test's display, once it handles windows; null when it did not come.
std::unique_ptr<QProcess> startWindowManager();
// Waits until the program owning the window has handled the X events sent to it so far, and
// what it asked of the X server while doing so has been done: it answers a _NET_WM_PING in
// the order of its events, twice. False when it did not answer within kWaitMs. Input that a
// window manager holds back (its button grabs) may still be on its way.
bool waitForEventsHandled(WId window);
// Keys as xdotool names them ("alt+3", "shift+F10"), pressed one after another; false when the
// program owning the window did not handle them.
bool pressKeys(WId window, const QStringList &keys);
// Text typed as a user types it; false as above.
bool typeText(WId window, const QString &text);
// A visible window of the process whose title starts with the text, once the window manager
// has given it the keyboard; 0 when that did not come within kWaitMs.
WId waitForActiveWindow(qint64 pid, const QString &title);
// In Qt's own file dialog of the program owning the window: the path typed over what its name
// field holds, then Return until the dialog takes it; false when it did not.
bool chooseInFileDialog(WId window, WId dialog, const QString &path);
// How many of a region's pixels are about one colour.
int countNear(const QImage &image, const QRect &region, const QColor &color);

// The first visible window of a process, waiting for it; 0 when none came.
WId waitForWindow(QProcess *process);
// Reads what the process prints into output until it holds text; false when it did not come
// within kWaitMs.
bool waitForOutput(QProcess *process, QByteArray *output, const QByteArray &text);
// waitForFinished says false for a process that has already finished; this does not.
bool finishes(QProcess *process, int *exitCode, int withinMs = kWaitMs);
void quitInOrder(QProcess *process);

// A user's own folders for program runs: settings, runtime folder, cache, data, files.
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
