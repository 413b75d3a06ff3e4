// The window program in a real X server: mapping, size hints, the single instance and its
// hand-over, activation and the quit question. Runs under xvfb-run; the tests that need a
// window manager start openbox on the same display.

#include "app/HandOverMessage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QX11Info>

#include <memory>
#include <xcb/xcb.h>

namespace {

constexpr int kWaitMs = 10000;

QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{

    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(kWaitMs);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QList<WId> visibleWindowsOf(qint64 pid)
{
    QList<WId> windows;
    if (pid <= 0)
        return windows;
    const QString out =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)});
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows << line.toULongLong();
    return windows;
}

QString windowName(WId window)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(window)});
}

WId activeWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toULongLong();
}

QImage grab(WId window)
{
    const QString file = QDir::temp().filePath(QStringLiteral("quorvane-x11-grab.png"));
    run(QStringLiteral(QUORVANE_GRAB), {QString::number(window), file});
    return QImage(file);
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

// What a window manager sends when the user closes a window with its close button.
void sendDeleteWindow(WId window)
{
    xcb_connection_t *connection = QX11Info::connection();
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = QX11Info::getTimestamp();
    xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

// A user's own folders for one program run: settings, runtime folder, cache.
class UserFolders
{
public:
    UserFolders()
    {
        for (const char *name : {"home", "config", "runtime", "cache", "files"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(name));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_environment.remove(QStringLiteral("QUORVANE_VIRTUAL_INSTRUMENT"));
        m_environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        m_environment.insert(QStringLiteral("HOME"), path("home"));
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
    }
    QString path(const char *name) const { return m_root.path() + QLatin1Char('/') + QLatin1String(name); }
    QProcessEnvironment &environment() { return m_environment; }

    std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments,
                                    const QString &workingFolder = QString())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->setWorkingDirectory(workingFolder.isEmpty() ? path("home") : workingFolder);
        process->start(program, arguments);
        process->waitForStarted();
        return process;
    }

    // A library file holding the virtual instrument's demo performance, as a user would
    // have received it.
    bool makeLibrary(const QString &file)
    {
        auto cli = start(QStringLiteral(QUORVANE_CLI),
                         {QStringLiteral("--virtual-instrument"), QStringLiteral("receive"), file});
        return cli->waitForFinished(kWaitMs) && cli->exitCode() == 0;
    }

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
};

// The window of a running instance.
WId waitForWindow(QProcess *process)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        const QList<WId> windows = visibleWindowsOf(process->processId());
        if (!windows.isEmpty())
            return windows.first();
        QTest::qWait(50);
    }
    return 0;
}

bool finishes(QProcess *process, int *exitCode, int withinMs = kWaitMs)
{
    // waitForFinished says false for a process that has already finished.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(withinMs))
        return false;
    *exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    return true;
}

void quitInOrder(QProcess *process)
{
    process->terminate();
    process->waitForFinished(kWaitMs);
}

} // namespace

class TestWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void startsAFixedOnlineWindow();
    void versionWhileRunning();
    void secondStartOpensTheFile();
    void simultaneousStartsGiveOneWindow();
    void terminateQuitsInOrder();
    void secondStartRestoresAndActivates();
    void quitQuestion();

private:
    // openbox on the test's display, for the cases that need a window manager; it stays
    // for the rest of the run.
    bool startWindowManager();

    std::unique_ptr<QProcess> m_windowManager;
};

bool TestWindowX11::startWindowManager()
{
    if (m_windowManager)
        return true;
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->start(QStringLiteral("openbox"), QStringList());
    if (!m_windowManager->waitForStarted())
        return false;
    QTest::qWait(1000);
    return true;
}

void TestWindowX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QX11Info::isPlatformX11(), "needs an X server (xvfb-run)");
    // A key xdotool holds down while the machine is busy must not repeat into the next
    // window that takes the focus.
    const uint32_t autoRepeatOff = XCB_AUTO_REPEAT_MODE_OFF;
    xcb_change_keyboard_control(QX11Info::connection(), XCB_KB_AUTO_REPEAT_MODE, &autoRepeatOff);
    xcb_flush(QX11Info::connection());
}

void TestWindowX11::cleanupTestCase()
{
    if (m_windowManager) {
        m_windowManager->terminate();
        m_windowManager->waitForFinished(3000);
    }
}

void TestWindowX11::startsAFixedOnlineWindow()
{
    UserFolders user;
    auto program = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument")});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QCOMPARE(windowName(window), QStringLiteral("Quorvane"));

    const QString hints = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                        QStringLiteral("WM_NORMAL_HINTS")});
    QVERIFY2(hints.contains(QStringLiteral("minimum size: 640 by 480")), qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("maximum size: 640 by 480")), qPrintable(hints));
    const QString geometry =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window)});
    QVERIFY2(geometry.contains(QStringLiteral("Geometry: 640x480")), qPrintable(geometry));

    // The indicator's frame turns the Online colour once the virtual instrument answers.
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), QColor(117, 156, 236), kWaitMs);
    quitInOrder(program.get());
    QCOMPARE(program->exitCode(), 0);
}

void TestWindowX11::versionWhileRunning()
{
    UserFolders user;
    auto program = user.start(QStringLiteral(QUORVANE), {});
    QVERIFY(waitForWindow(program.get()));
    auto version = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--version")});
    int exitCode = -1;
    QVERIFY(finishes(version.get(), &exitCode));
    QCOMPARE(exitCode, 0);
    QCOMPARE(QString::fromLatin1(version->readAllStandardOutput()).trimmed(),
             QStringLiteral("quorvane " QUORVANE_VERSION));
    auto wrong = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--frobnicate")});
    QVERIFY(finishes(wrong.get(), &exitCode));
    QCOMPARE(exitCode, 2);
    QVERIFY(wrong->readAllStandardError().contains("Usage: quorvane"));
    quitInOrder(program.get());
}

void TestWindowX11::secondStartOpensTheFile()
{
    UserFolders user;
    const QString folder = user.path("files");
    QVERIFY(user.makeLibrary(folder + QStringLiteral("/Warm Pad #2.QLB")));
    QVERIFY(user.makeLibrary(folder + QStringLiteral("/Relative.QLB")));

    auto program = user.start(QStringLiteral(QUORVANE), {});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);

    QElapsedTimer timer;
    timer.start();
    auto second = user.start(QStringLiteral(QUORVANE), {folder + QStringLiteral("/Warm Pad #2.QLB")});
    int exitCode = -1;
    QVERIFY(finishes(second.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    qInfo("second start handed over in %lld ms", timer.elapsed());
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), QStringLiteral("Warm Pad #2.QLB - Quorvane"), kWaitMs);
    QCOMPARE(visibleWindowsOf(second->processId()).size(), 0);

    // A relative path means the second start's own working folder.
    auto relative = user.start(QStringLiteral(QUORVANE), {QStringLiteral("Relative.QLB")}, folder);
    QVERIFY(finishes(relative.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), QStringLiteral("Relative.QLB - Quorvane"), kWaitMs);

    // A start without a file only brings the window forward.
    auto bare = user.start(QStringLiteral(QUORVANE), {});
    QVERIFY(finishes(bare.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    QCOMPARE(windowName(window), QStringLiteral("Relative.QLB - Quorvane"));
    quitInOrder(program.get());
}

void TestWindowX11::simultaneousStartsGiveOneWindow()
{
    UserFolders user;
    auto first = user.start(QStringLiteral(QUORVANE), {});
    auto second = user.start(QStringLiteral(QUORVANE), {});
    // Process ids are taken now: a finished QProcess forgets its own.
    const qint64 firstPid = first->processId();
    const qint64 secondPid = second->processId();
    QTest::qWait(3000);
    const int windows = visibleWindowsOf(firstPid).size() + visibleWindowsOf(secondPid).size();
    QCOMPARE(windows, 1);
    // The one that lost handed over and ended.
    QProcess *loser = visibleWindowsOf(firstPid).isEmpty() ? first.get() : second.get();
    QProcess *winner = loser == first.get() ? second.get() : first.get();
    int exitCode = -1;
    QVERIFY(finishes(loser, &exitCode));
    QCOMPARE(exitCode, 0);
    quitInOrder(winner);
}

void TestWindowX11::terminateQuitsInOrder()
{
    UserFolders user;
    auto program = user.start(QStringLiteral(QUORVANE), {});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowmove"), QString::number(window), QStringLiteral("70"), QStringLiteral("90")});
    QTest::qWait(300);
    program->terminate();
    int exitCode = -1;
    QVERIFY(finishes(program.get(), &exitCode));
    QCOMPARE(exitCode, 0);
    // Saved as at a normal quit, and the next start takes over.
    QFile settings(user.path("config") + QStringLiteral("/Korvel/Quorvane.conf"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("WindowPosition=@Point(70 90)"));
    auto next = user.start(QStringLiteral(QUORVANE), {});
    QVERIFY(waitForWindow(next.get()));
    quitInOrder(next.get());
}

void TestWindowX11::secondStartRestoresAndActivates()
{
    QVERIFY(startWindowManager());
    UserFolders user;
    auto program = user.start(QStringLiteral(QUORVANE), {});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);

    // The user works in another window, then minimizes Quorvane.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.winId())});
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(window)});
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindowsOf(program->processId()).isEmpty(), kWaitMs);

    // A second start, as a launcher would run it, with the time of the user's click.
    user.environment().insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                              QStringLiteral("test-launch_TIME%1").arg(QX11Info::getTimestamp()));
    auto second = user.start(QStringLiteral(QUORVANE), {});
    int exitCode = -1;
    QVERIFY(finishes(second.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, kWaitMs);
    quitInOrder(program.get());
}

void TestWindowX11::quitQuestion()
{
    QVERIFY(startWindowManager());
    UserFolders user;
    const QString library = user.path("files") + QStringLiteral("/Lead.QLB");
    const QString other = user.path("files") + QStringLiteral("/Other.QLB");
    QVERIFY(user.makeLibrary(library));
    QVERIFY(user.makeLibrary(other));
    // An instrument that refuses what it is sent: loading with Auto Sync sends the file, the
    // refusal switches Auto Sync off, and that change is unsaved.
    const QString instrument = user.path("files") + QStringLiteral("/refusing");
    QDir().mkpath(instrument);
    QFile conf(instrument + QStringLiteral("/instrument.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("write-result=1\n");
    conf.close();

    auto program =
        user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument=") + instrument});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), QColor(117, 156, 236), kWaitMs);
    auto load = user.start(QStringLiteral(QUORVANE), {library});
    int exitCode = -1;
    QVERIFY(finishes(load.get(), &exitCode, 5000));
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), QStringLiteral("Lead.QLB - Quorvane"), kWaitMs);
    QTest::qWait(2000); // the refusal arrives and is shown

    // Closed as a window manager closes it: the question comes up and the window stays.
    sendDeleteWindow(window);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 2, kWaitMs);

    // A second start while the question is open changes nothing, and still ends.
    auto whileAsking = user.start(QStringLiteral(QUORVANE), {other});
    QVERIFY(finishes(whileAsking.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);

    // "Cancel" is the default: Return keeps the window.
    WId question = 0;
    for (const WId w : visibleWindowsOf(program->processId()))
        if (w != window)
            question = w;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(question)});
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                    QString::number(question), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 1, kWaitMs);
    QVERIFY(program->state() == QProcess::Running);
    QTest::qWait(500);
    QCOMPARE(windowName(window), QStringLiteral("Lead.QLB - Quorvane"));

    // Asked again, "Quit" ends the program.
    sendDeleteWindow(window);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 2, kWaitMs);
    for (const WId w : visibleWindowsOf(program->processId()))
        if (w != window)
            question = w;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(question)});
    run(QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--window"), QString::number(question), QStringLiteral("Tab"),
         QStringLiteral("space")});
    QVERIFY(finishes(program.get(), &exitCode));
    QCOMPARE(exitCode, 0);
}

QTEST_MAIN(TestWindowX11)
#include "tst_window_x11.moc"
