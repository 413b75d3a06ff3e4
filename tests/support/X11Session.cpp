/*
 * Drives programs under test in a real X session. It runs xdotool and helper tools as bounded
 * subprocesses, sends and reads X requests on Qt's own xcb connection, and listens for ping
 * answers through a native event filter. Input helpers (pressKeys, typeText, chooseInFileDialog)
 * each end in waitForEventsHandled, so a test's next step sees the program after it has handled
 * that input. UserFolders starts programs with an environment pointing at temporary folders of
 * their own.
 */
#include "tests/support/X11Session.h"

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QX11Info>

#include <xcb/xfixes.h>

#include <xcb/xcb.h>

namespace X11Session {

QString run(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(kWaitMs);
    // A crashed program reports -1 rather than an exit code. The output is trimmed, so one-value
    // answers such as window ids parse as numbers.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QList<WId> visibleWindowsOf(qint64 pid)
{
    QList<WId> windows;
    // QProcess gives 0 as the id of a process not running, so no search is made for it.
    if (pid <= 0)
        return windows;
    // A window that goes while xdotool walks the tree ends the search with an X error and
    // nothing found; it finds the rest when asked again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid)});
        search.waitForFinished(kWaitMs);
        if (search.readAllStandardError().contains("X Error"))
            continue;
        const QString out = QString::fromLocal8Bit(search.readAllStandardOutput());
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            windows << line.toULongLong();
        break;
    }
    return windows;
}

QString windowName(WId window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(window)});
}

WId activeWindow()
{
    // Gives 0 when xdotool prints nothing usable, since toULongLong fails to 0.
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toULongLong();
}

QPoint windowPosition(WId window)
{
    const QString out = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                        QStringLiteral("--shell"), QString::number(window)});
    // The --shell output has lines such as "X=120"; a coordinate that is not printed stays 0.
    QPoint at;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("X=")))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

QImage grab(WId window)
{
    // The process id in the name keeps test processes running side by side from writing to one
    // file. The image is null when the grab tool wrote nothing.
    const QString file = QDir::temp().filePath(
        QStringLiteral("quorvane-x11-grab-%1.png").arg(QCoreApplication::applicationPid()));
    run(QStringLiteral(QUORVANE_GRAB), {QString::number(window), file});
    const QImage image(file);
    QFile::remove(file);
    return image;
}

namespace {
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 0, so the atom is created when absent; without a reply the result is
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}
} // namespace

QImage cursorImage()
{
    xcb_connection_t *connection = QX11Info::connection();
    // XFixes requires a client to announce its version before its other requests; the version
    // reply itself is not needed.
    xcb_xfixes_query_version_reply_t *version =
        xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr);
    free(version);
    xcb_xfixes_get_cursor_image_reply_t *reply =
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr);
    if (!reply)
        return QImage();
    const uint32_t *pixels = xcb_xfixes_get_cursor_image_cursor_image(reply);
    QImage image(reply->width, reply->height, QImage::Format_ARGB32_Premultiplied);
    // Each row of the reply holds width 32-bit pixels, copied into the image as they are.
    for (int y = 0; y < reply->height; ++y)
        memcpy(image.scanLine(y), pixels + y * reply->width, size_t(reply->width) * 4);
    free(reply);
    return image;
}

void sendDeleteWindow(WId window)
{
    xcb_connection_t *connection = QX11Info::connection();
    // Zero-initialised so the unused data words are 0; format 32 makes the data five 32-bit words.
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = QX11Info::getTimestamp();
    // Sent with no event mask to the window itself, so only its owner receives it. The flush makes
    // it leave at once instead of waiting in Qt's output buffer.
    xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

void switchAutoRepeatOff()
{
    const uint32_t autoRepeatOff = XCB_AUTO_REPEAT_MODE_OFF;
    // A server-wide setting: it holds for every client on the display, not only this process.
    xcb_change_keyboard_control(QX11Info::connection(), XCB_KB_AUTO_REPEAT_MODE, &autoRepeatOff);
    xcb_flush(QX11Info::connection());
}

bool waitForWindowManager()
{
    // Owning the screen is not enough: the manager must have come to handling windows. One
    // still starting may pass over a window mapped meanwhile, so the probe is mapped again
    // until it is framed.
    QWidget probe;
    probe.setWindowTitle(QStringLiteral("window manager probe"));
    probe.resize(50, 50);
    xcb_connection_t *connection = QX11Info::connection();
    // winId creates the native window, so the tree can be queried before the probe is shown.
    const xcb_window_t window = xcb_window_t(probe.winId());
    const auto framed = [connection, window] {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        // A window manager frames a window by reparenting it, so a parent other than the root
        // means the probe was handled.
        const bool reparented = tree && tree->parent != tree->root;
        free(tree);
        return reparented;
    };
    const QDeadlineTimer deadline(kWaitMs);
    // Each round shows the probe, allows 500 ms for a frame and hides it again, until kWaitMs has
    // passed in all.
    while (!deadline.hasExpired()) {
        probe.show();
        if (QTest::qWaitFor(framed, 500))
            return true;
        probe.hide();
    }
    return false;
}

std::unique_ptr<QProcess> startWindowManager()
{
    auto windowManager = std::make_unique<QProcess>();
    windowManager->start(QStringLiteral("openbox"), QStringList());
    // A process that started but never framed the probe is dropped, which ends it through
    // QProcess's destructor.
    if (!windowManager->waitForStarted() || !waitForWindowManager())
        return nullptr;
    return windowManager;
}

namespace {

// Hears the answers to our pings: a program sends them back to the root window.
class PingAnswers : public QAbstractNativeEventFilter
{
public:
    PingAnswers()
    {
        xcb_connection_t *connection = QX11Info::connection();
        m_protocols = atom(connection, "WM_PROTOCOLS");
        m_ping = atom(connection, "_NET_WM_PING");
        // Added to what Qt already hears on the root window.
        const xcb_window_t root = xcb_window_t(QX11Info::appRootWindow());
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr);
        // Changing the event mask replaces this client's whole mask on the window, so Qt's current
        // mask is read and extended. Answers to _NET_WM_PING go to the root window with a
        // substructure mask, which SubstructureNotify lets this client receive.
        const uint32_t mask =
            (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        free(attributes);
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        // From here on nativeEventFilter sees every event Qt takes from the connection.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The high bit marks events delivered through SendEvent, as ping answers are, so it is
        // masked off before comparing.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format == 32 && client->type == m_protocols && client->data.data32[0] == m_ping)
            m_answered.insert(client->data.data32[1]);
        // Returning false passes every event on to Qt unchanged.
        return false;
    }

    // Sends a ping to the window and waits for its answer.
    bool ping(WId window)
    {
        // A fresh serial for each ping keeps a late answer to an earlier ping from ending a later
        // wait.
        const uint32_t serial = ++m_serial;
        xcb_connection_t *connection = QX11Info::connection();
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        event.data.data32[1] = serial; // the time field: answered as it was sent
        // The third data word names the window being pinged, as the ping protocol asks.
        event.data.data32[2] = xcb_window_t(window);
        xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(connection);
        // qWaitFor keeps processing events while it waits, which is how the filter gets to see the
        // answer.
        return QTest::qWaitFor([this, serial] { return m_answered.contains(serial); }, kWaitMs);
    }

private:
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    uint32_t m_serial = 0;
    QSet<uint32_t> m_answered;
};

} // namespace

bool waitForEventsHandled(WId window)
{
    // Made once and never deleted, so the filter stays installed and its serials keep rising for
    // the whole test process.
    static PingAnswers *answers = new PingAnswers;
    // The first answer comes once the events before it are handled; the requests that handling
    // made go to the X server before the second answer does.
    return answers->ping(window) && answers->ping(window);
}

bool pressKeys(WId window, const QStringList &keys)
{
    for (const QString &key : keys) {
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        // Each key is checked on its own, and the first one not handled ends the sequence with
        // false.
        if (!waitForEventsHandled(window))
            return false;
    }
    return true;
}

bool typeText(WId window, const QString &text)
{
    // A 20 ms delay between characters.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    return waitForEventsHandled(window);
}

WId waitForActiveWindow(qint64 pid, const QString &title)
{
    WId found = 0;
    // The window list is read afresh at each poll. When several windows match, the last one listed
    // is taken, and it must also hold the keyboard.
    const auto active = [&] {
        for (const WId window : visibleWindowsOf(pid)) {
            if (windowName(window).startsWith(title))
                found = window;
        }
        return found && activeWindow() == found;
    };
    return QTest::qWaitFor(active, kWaitMs) ? found : 0;
}

bool chooseInFileDialog(WId window, WId dialog, const QString &path)
{
    // ctrl+a selects the name field's content, so the typed path replaces it.
    if (!pressKeys(dialog, {QStringLiteral("ctrl+a")}) || !typeText(dialog, path))
        return false;
    xcb_connection_t *connection = QX11Info::connection();
    const auto shown = [connection, dialog] {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, xcb_window_t(dialog)), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        return viewable;
    };
    // While the field's completion list shows (it may come up late, once the folder is read),
    // Return only closes it; the dialog takes the path at the next, as a user sees.
    for (int attempt = 0; attempt < 3 && shown(); ++attempt) {
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        // The dialog goes while its Return is handled; the window answers after that.
        if (!waitForEventsHandled(window))
            return false;
    }
    return !shown();
}

// Near means the summed red, green and blue differences stay under 30, with alpha ignored. For
// example (250, 5, 5) against pure red gives 5 + 5 + 5 = 15, which counts. The region's edges are
// inclusive.
int countNear(const QImage &image, const QRect &region, const QColor &color)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) +
                     qAbs(c.blue() - color.blue()) <
                 30;
        }
    return n;
}

WId waitForWindow(QProcess *process)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        const QList<WId> windows = visibleWindowsOf(process->processId());
        if (!windows.isEmpty())
            return windows.first();
        // Polls every 50 ms until kWaitMs has passed.
        QTest::qWait(50);
    }
    return 0;
}

bool waitForOutput(QProcess *process, QByteArray *output, const QByteArray &text)
{
    QDeadlineTimer deadline(kWaitMs);
    *output += process->readAllStandardOutput();
    while (!output->contains(text)) {
        // Fails at the deadline, or when nothing more can arrive because the process ended or
        // closed its output.
        if (deadline.hasExpired() || !process->waitForReadyRead(int(deadline.remainingTime())))
            return false;
        *output += process->readAllStandardOutput();
    }
    return true;
}

bool finishes(QProcess *process, int *exitCode, int withinMs)
{
    // A process that has already ended skips the wait, and its status is read directly.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(withinMs))
        return false;
    *exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    return true;
}

void quitInOrder(QProcess *process)
{
    // On Unix terminate sends SIGTERM, letting the program shut down by itself. Nothing stronger
    // follows if it is still running after kWaitMs.
    process->terminate();
    process->waitForFinished(kWaitMs);
}

UserFolders::UserFolders()
{
    for (const char *name : {"home", "config", "runtime", "cache", "data", "files"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(name));
    // The runtime folder is limited to its owner, as TestEnvironment does for its own.
    QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    // These variables are removed so the started programs do not inherit them from the test's own
    // environment.
    m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_environment.remove(QStringLiteral("QUORVANE_VIRTUAL_INSTRUMENT"));
    m_environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    m_environment.insert(QStringLiteral("HOME"), path("home"));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
}

QString UserFolders::path(const char *name) const
{
    return m_root.path() + QLatin1Char('/') + QLatin1String(name);
}

std::unique_ptr<QProcess> UserFolders::start(const QString &program, const QStringList &arguments,
                                             const QString &workingFolder)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    // Without a working folder given, programs start in the home folder.
    process->setWorkingDirectory(workingFolder.isEmpty() ? path("home") : workingFolder);
    process->start(program, arguments);
    // The start is not checked here: callers get the QProcess either way and can read its state.
    process->waitForStarted();
    return process;
}

bool UserFolders::makeLibrary(const QString &file)
{
    auto cli = start(QStringLiteral(QUORVANE_CLI),
                     {QStringLiteral("--virtual-instrument"), QStringLiteral("receive"), file});
    // True only when the tool ended within kWaitMs with exit code 0.
    return cli->waitForFinished(kWaitMs) && cli->exitCode() == 0;
}

} // namespace X11Session
