// The window program in a real X server: mapping, size hints, the single instance and its
// hand-over, activation, the quit question, and backup and restore by keyboard through Qt's
// own file dialogs. Runs under xvfb-run; the tests that need a window manager start openbox
// on the same display.

#include "desktop/ProgramIdentity.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QX11Info>

#include <csignal>
#include <sys/types.h>

using namespace X11Session;

namespace {

const QColor kOnline(117, 156, 236);
// The underline of the Auto Sync switch while it is on.
const QColor kSwitchOn(237, 147, 154);
const QRect kSwitchLine(545, 395, 70, 4);
// Where the window shows a message: its text is red, or white for a question or a success.
const QRect kMessage(130, 140, 380, 120);
// The left edge of the message's panel, in the panel's frame colour while a message shows.
const QRect kMessageFrame(119, 130, 2, 200);
const QColor kPanelFrame(70, 70, 70);
// The busy overlay's progress, in white on its panel, where the Setup page shows nothing.
const QRect kProgress(202, 226, 236, 36);
// The top of the overlay's Cancel button, where its focus ring shows.
const QRect kCancelTop(280, 278, 80, 3);
const QColor kFocusRing(237, 147, 154);
// The Setup tab, in the current tab's ground while its page shows.
const QRect kSetupTab(270, 428, 100, 40);
const QColor kCurrentTab(66, 69, 66);

QString title(const QString &file)
{
    return file + QStringLiteral(" - ") + ProgramIdentity::kApplication;
}

// The program's private folders below a root.
QString privateFolder(const QString &root)
{
    return root + QLatin1Char('/') + ProgramIdentity::folderLevels().join(QLatin1Char('/'));
}

bool showsMessage(const QImage &image)
{
    return countNear(image, kMessageFrame, kPanelFrame) > kMessageFrame.width() * kMessageFrame.height() / 2;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Alt+3 shows the Setup page with the instrument chooser in focus.
bool showSetup(WId window)
{
    return pressKeys(window, {QStringLiteral("alt+3")}) &&
           QTest::qWaitFor([window] { return countNear(grab(window), kSetupTab, kCurrentTab) > 2000; },
                           kWaitMs);
}

// From the Setup page's instrument chooser, by keyboard: Tab on to "Back Up...", its folder
// dialog, the folder typed into it.
bool backUpInto(QProcess *program, WId window, const QString &folder)
{
    if (!pressKeys(window, {QStringLiteral("Tab"), QStringLiteral("space")}))
        return false;
    const WId dialog = waitForActiveWindow(program->processId(), QStringLiteral("Back Up Into"));
    return dialog && chooseInFileDialog(window, dialog, folder);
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
    void handOversWhileAsked();
    void undeliveredHandOverFails();
    void deepRuntimeFolder();
    void backUpAndRestoreByKeyboard();
    void backUpCancelledByEscape();

private:
    // openbox on the test's display, for the cases that need a window manager; it stays
    // for the rest of the run.
    bool startWindowManager();

    std::unique_ptr<QProcess> m_windowManager;
};

bool TestWindowX11::startWindowManager()
{
    if (!m_windowManager)
        m_windowManager = X11Session::startWindowManager();
    return bool(m_windowManager);
}

void TestWindowX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QX11Info::isPlatformX11(), "needs an X server (xvfb-run)");
    switchAutoRepeatOff();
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
    QCOMPARE(windowName(window), ProgramIdentity::kApplication);

    const QString hints = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                        QStringLiteral("WM_NORMAL_HINTS")});
    QVERIFY2(hints.contains(QStringLiteral("minimum size: 640 by 480")), qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("maximum size: 640 by 480")), qPrintable(hints));
    const QString geometry =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window)});
    QVERIFY2(geometry.contains(QStringLiteral("Geometry: 640x480")), qPrintable(geometry));

    // The indicator's frame turns the Online colour once the virtual instrument answers.
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);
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
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Warm Pad #2.QLB")), kWaitMs);
    QCOMPARE(visibleWindowsOf(second->processId()).size(), 0);

    // A relative path means the second start's own working folder.
    auto relative = user.start(QStringLiteral(QUORVANE), {QStringLiteral("Relative.QLB")}, folder);
    QVERIFY(finishes(relative.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Relative.QLB")), kWaitMs);

    // A start without a file only brings the window forward.
    auto bare = user.start(QStringLiteral(QUORVANE), {});
    QVERIFY(finishes(bare.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    QCOMPARE(windowName(window), title(QStringLiteral("Relative.QLB")));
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
    const auto windows = [firstPid, secondPid] {
        return visibleWindowsOf(firstPid).size() + visibleWindowsOf(secondPid).size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(windows() > 0, kWaitMs);
    // The one without a window lost: it hands over and ends.
    QProcess *loser = visibleWindowsOf(firstPid).isEmpty() ? first.get() : second.get();
    QProcess *winner = loser == first.get() ? second.get() : first.get();
    int exitCode = -1;
    QVERIFY(finishes(loser, &exitCode));
    QCOMPARE(exitCode, 0);
    QCOMPARE(windows(), 1);
    QVERIFY(winner->state() == QProcess::Running);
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
    // Moved, and the program has heard of it before it hears of the end.
    QTRY_COMPARE_WITH_TIMEOUT(windowPosition(window), QPoint(70, 90), kWaitMs);
    QVERIFY(waitForEventsHandled(window));
    program->terminate();
    int exitCode = -1;
    QVERIFY(finishes(program.get(), &exitCode));
    QCOMPARE(exitCode, 0);
    // Saved as at a normal quit, and the next start takes over.
    QFile settings(privateFolder(user.path("config")) + QStringLiteral(".conf"));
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
    const QString third = user.path("files") + QStringLiteral("/Third.QLB");
    for (const QString &file : {library, other, third})
        QVERIFY(user.makeLibrary(file));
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
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);
    auto load = user.start(QStringLiteral(QUORVANE), {library});
    int exitCode = -1;
    QVERIFY(finishes(load.get(), &exitCode, 5000));
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Lead.QLB")), kWaitMs);
    // The refusal arrives and is shown.
    QTRY_VERIFY_WITH_TIMEOUT(countNear(grab(window), kMessage, Qt::red) > 0, kWaitMs);

    // Closed as a window manager closes it: the question comes up and the window stays.
    sendDeleteWindow(window);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 2, kWaitMs);

    // A second start while the question is open ends at once; its file waits for the answer.
    auto whileAsking = user.start(QStringLiteral(QUORVANE), {other});
    QVERIFY(finishes(whileAsking.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    QTest::qWait(500); // time for the file to open, which it must not while the question is open
    QCOMPARE(windowName(window), title(QStringLiteral("Lead.QLB")));

    // "Cancel" is the default: Return keeps the window, and the waiting file opens.
    const auto answer = [&](const QStringList &keys) {
        WId question = 0;
        for (const WId w : visibleWindowsOf(program->processId()))
            if (w != window)
                question = w;
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(question)});
        run(QStringLiteral("xdotool"),
            QStringList{QStringLiteral("key"), QStringLiteral("--window"), QString::number(question)} + keys);
    };
    answer({QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 1, kWaitMs);
    QVERIFY(program->state() == QProcess::Running);
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Other.QLB")), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, kWaitMs);

    // Something unsaved again (the Auto Sync switch), asked again, another file handed over
    // meanwhile: "Quit" ends the program, and that file goes with it.
    QCOMPARE(countNear(grab(window), kSwitchLine, kSwitchOn), 0);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
         QStringLiteral("582"), QStringLiteral("382"), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(countNear(grab(window), kSwitchLine, kSwitchOn) > 100, kWaitMs);
    sendDeleteWindow(window);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 2, kWaitMs);
    auto dropped = user.start(QStringLiteral(QUORVANE), {third});
    QVERIFY(finishes(dropped.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    answer({QStringLiteral("Tab"), QStringLiteral("space")});
    QVERIFY(finishes(program.get(), &exitCode));
    QCOMPARE(exitCode, 0);
}

void TestWindowX11::handOversWhileAsked()
{
    QVERIFY(startWindowManager());
    UserFolders user;
    const QString broken = user.path("files") + QStringLiteral("/First.QLB");
    const QString second = user.path("files") + QStringLiteral("/Second.QLB");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    QVERIFY(user.makeLibrary(second));
    auto program = user.start(QStringLiteral(QUORVANE), {});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QVERIFY(waitForEventsHandled(window));

    // Something unsaved (the Auto Sync switch), then closed: the quit question comes up.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
         QStringLiteral("582"), QStringLiteral("382"), QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(waitForEventsHandled(window));
    sendDeleteWindow(window);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 2, kWaitMs);
    WId question = 0;
    for (const WId w : visibleWindowsOf(program->processId()))
        if (w != window)
            question = w;

    // The user minimizes the window and works elsewhere.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.winId())});
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(window)});
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWindowsOf(program->processId()).contains(window), kWaitMs);

    // Two files handed over: the window comes back with the question in front, for the user
    // to answer first.
    int exitCode = -1;
    for (const QString &path : {broken, second}) {
        user.environment().insert(QStringLiteral("DESKTOP_STARTUP_ID"),
                                  QStringLiteral("test-launch_TIME%1").arg(QX11Info::getTimestamp()));
        auto start = user.start(QStringLiteral(QUORVANE), {path});
        QVERIFY(finishes(start.get(), &exitCode, 5000));
        QCOMPARE(exitCode, 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindowsOf(program->processId()).contains(window), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), question, kWaitMs);
    QCOMPARE(windowName(window), ProgramIdentity::kApplication);

    // Closed, which answers as "Cancel" does (and is not a key the desktop may still hold
    // back): the first opens and fails, and says so; the second waits until the user has
    // seen that and clicked beside the message, then opens.
    sendDeleteWindow(question);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(countNear(grab(window), kMessage, Qt::red) > 0, kWaitMs);
    QCOMPARE(windowName(window), ProgramIdentity::kApplication);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
         QStringLiteral("20"), QStringLiteral("460"), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Second.QLB")), kWaitMs);
    quitInOrder(program.get());
}

void TestWindowX11::undeliveredHandOverFails()
{
    UserFolders user;
    const QString file = user.path("files") + QStringLiteral("/Lost.QLB");
    QVERIFY(user.makeLibrary(file));
    auto program = user.start(QStringLiteral(QUORVANE), {});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);

    // The running instance stops answering: the second start says so and fails.
    QVERIFY(::kill(pid_t(program->processId()), SIGSTOP) == 0);
    auto second = user.start(QStringLiteral(QUORVANE), {file});
    int exitCode = -1;
    const bool ended = finishes(second.get(), &exitCode, 10000);
    ::kill(pid_t(program->processId()), SIGCONT);
    QVERIFY(ended);
    QCOMPARE(exitCode, 1);
    const QString error = QString::fromLocal8Bit(second->readAllStandardError()).trimmed();
    QCOMPARE(error, QStringLiteral("quorvane: the running %1 does not answer; %2 was not opened")
                        .arg(ProgramIdentity::kApplication, file));
    QCOMPARE(visibleWindowsOf(second->processId()).size(), 0);

    // Its socket gone (removed by hand): the same, without a window of its own either.
    const QDir runtime(privateFolder(user.path("runtime")));
    for (const QString &name : runtime.entryList(QDir::System | QDir::Files)) {
        if (!name.endsWith(QLatin1String(".lock")))
            QFile::remove(runtime.filePath(name));
    }
    auto third = user.start(QStringLiteral(QUORVANE), {file});
    QVERIFY(finishes(third.get(), &exitCode, 10000));
    QCOMPARE(exitCode, 1);
    QVERIFY(third->readAllStandardError().contains("does not answer"));
    QCOMPARE(windowName(window), ProgramIdentity::kApplication);
    quitInOrder(program.get());
}

void TestWindowX11::deepRuntimeFolder()
{
    // A runtime folder 117 characters long: the socket beside the lock would not fit a
    // socket's address.
    UserFolders user;
    QString runtime = user.path("runtime") + QStringLiteral("/deep-");
    runtime += QString(qMax(117 - runtime.size(), 4), QLatin1Char('r'));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    user.environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QString library = user.path("files") + QStringLiteral("/Deep.QLB");
    QVERIFY(user.makeLibrary(library));

    auto program = user.start(QStringLiteral(QUORVANE), {});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QVERIFY(QFileInfo(privateFolder(runtime) + QStringLiteral("/instance.lock")).exists());
    auto second = user.start(QStringLiteral(QUORVANE), {library});
    int exitCode = -1;
    QVERIFY(finishes(second.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    QCOMPARE(second->readAllStandardError(), QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Deep.QLB")), kWaitMs);
    QCOMPARE(visibleWindowsOf(second->processId()).size(), 0);
    quitInOrder(program.get());
    QVERIFY(!program->readAllStandardError().contains("cannot listen"));
}

void TestWindowX11::backUpAndRestoreByKeyboard()
{
    QVERIFY(startWindowManager());
    UserFolders user;
    const QString target = user.path("files") + QStringLiteral("/backups");
    QVERIFY(QDir().mkpath(target));
    auto program = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument")});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, kWaitMs);
    QVERIFY(!showsMessage(grab(window)));

    QVERIFY(showSetup(window));
    QVERIFY(backUpInto(program.get(), window, target));
    QTRY_VERIFY_WITH_TIMEOUT(showsMessage(grab(window)), 30000);
    QImage shot = grab(window);
    QCOMPARE(countNear(shot, kMessage, Qt::red), 0);
    QVERIFY(countNear(shot, kMessage, Qt::white) > 50);

    // One whole backup: the performance as sent and as a library file, every song as a
    // Standard MIDI File, all of it as its manifest says.
    const QStringList made = entries(target);
    QCOMPARE(made.size(), 1);
    QVERIFY2(!made.first().endsWith(QLatin1String(".partial")), qPrintable(made.first()));
    const QString backup = target + QLatin1Char('/') + made.first();
    QFile manifestFile(backup + QStringLiteral("/manifest.json"));
    QVERIFY(manifestFile.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    QVERIFY(QFileInfo(backup + QStringLiteral("/performance.syx")).size() > 0);
    const QString library = manifest.value(QStringLiteral("library")).toString();
    QVERIFY2(library.endsWith(QLatin1String(".QLB")), qPrintable(library));
    QVERIFY(QFileInfo(backup + QLatin1Char('/') + library).size() > 0);
    const int songs = manifest.value(QStringLiteral("songs")).toArray().size();
    QVERIFY(songs > 0);
    QCOMPARE(QDir(backup + QStringLiteral("/songs")).entryList({QStringLiteral("*.mid")}, QDir::Files).size(),
             songs);
    auto verify = user.start(QStringLiteral(QUORVANE_CLI), {QStringLiteral("verify"), backup});
    int exitCode = -1;
    QVERIFY(finishes(verify.get(), &exitCode));
    QVERIFY2(exitCode == 0, verify->readAll().constData());

    // Escape closes the message, and the keyboard is back on "Back Up...": Tab goes on to
    // "Restore...", whose dialog takes the backup's manifest.
    QVERIFY(pressKeys(window, {QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!showsMessage(grab(window)), kWaitMs);
    QVERIFY(pressKeys(window, {QStringLiteral("Tab"), QStringLiteral("space")}));
    const WId dialog = waitForActiveWindow(program->processId(), QStringLiteral("Restore From"));
    QVERIFY(dialog);
    QVERIFY(chooseInFileDialog(window, dialog, backup + QStringLiteral("/manifest.json")));
    // Restored and verified is the one white message of a restore; what went wrong is red.
    QTRY_VERIFY_WITH_TIMEOUT(showsMessage(grab(window)), 30000);
    shot = grab(window);
    QCOMPARE(countNear(shot, kMessage, Qt::red), 0);
    QVERIFY(countNear(shot, kMessage, Qt::white) > 50);
    QCOMPARE(entries(target), made);
    QVERIFY(pressKeys(window, {QStringLiteral("Escape")}));
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);
    quitInOrder(program.get());
}

void TestWindowX11::backUpCancelledByEscape()
{
    QVERIFY(startWindowManager());
    UserFolders user;
    const QString target = user.path("files") + QStringLiteral("/backups");
    QVERIFY(QDir().mkpath(target));
    // Slow enough that the backup takes about half a minute: time to stop it.
    const QString instrument = user.path("files") + QStringLiteral("/slow");
    QVERIFY(QDir().mkpath(instrument));
    QFile conf(instrument + QStringLiteral("/instrument.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("rate=1000\n");
    conf.close();
    auto program =
        user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument=") + instrument});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, kWaitMs);
    QVERIFY(showSetup(window));
    QCOMPARE(countNear(grab(window), kProgress, Qt::white), 0);

    QVERIFY(backUpInto(program.get(), window, target));
    // The progress shows on the overlay, whose Cancel has the keyboard: Escape presses it.
    QTRY_VERIFY_WITH_TIMEOUT(countNear(grab(window), kProgress, Qt::white) > 20, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(countNear(grab(window), kCancelTop, kFocusRing) > 100, kWaitMs);
    QCOMPARE(entries(target).size(), 1);
    QVERIFY(pressKeys(window, {QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(showsMessage(grab(window)), 30000);
    QVERIFY(countNear(grab(window), kMessage, Qt::red) > 0);
    // What came stays as the unfinished backup it is.
    const QStringList left = entries(target);
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().endsWith(QLatin1String(".partial")), qPrintable(left.first()));

    // Closed, the window answers and the instrument is online again.
    QVERIFY(pressKeys(window, {QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!showsMessage(grab(window)), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);
    QCOMPARE(entries(target), left);
    quitInOrder(program.get());
    QCOMPARE(program->exitCode(), 0);
}

QTEST_MAIN(TestWindowX11)
#include "tst_window_x11.moc"
