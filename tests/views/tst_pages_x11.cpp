// The pages in a real X server: a song dragged off the "Song Import" page into another
// program, a performance received and sent from the "Recall" page with the mouse, and a song's
// menu used by keyboard alone, with Qt's own save dialog and the clipboard.

#include "desktop/ProgramIdentity.h"
#include "instrument/DemoSongs.h"
#include "tests/support/X11Session.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QX11Info>

using namespace X11Session;

namespace {

const QColor kOnline(117, 156, 236);
const QColor kTileFill(25, 47, 58);
constexpr int kTabY = 448;

QPoint tabCentre(int index)
{
    return QPoint(64 + 128 * index, kTabY);
}

// Tile i of the song list, in window coordinates.
QPoint tileCentre(int index)
{
    return QPoint(10 + 10 + 261 * (index / 4) + 60, 41 + 10 + 10 + 59 * (index % 4) + 26);
}

void click(WId window, const QPoint &at)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
         QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void moveTo(const QPoint &screen)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())});
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList midiFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.mid")}, QDir::Files);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The local files on the clipboard, as another program in the session reads them.
QList<QUrl> clipboardUrls()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasUrls() ? data->urls() : QList<QUrl>();
}

} // namespace

class TestPagesX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void songDraggedIntoAnotherProgram_data();
    void songDraggedIntoAnotherProgram();
    void receiveAndSendWithTheMouse();
    void slowReceiveShowsTheWaitCursor();
    void songMenuByKeyboard();
    void cleanupTestCase();

private:
    std::unique_ptr<QProcess> m_windowManager;
};

void TestPagesX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QX11Info::isPlatformX11(), "needs an X server (xvfb-run)");
    switchAutoRepeatOff();
}

void TestPagesX11::songDraggedIntoAnotherProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << QStringLiteral("Groove");
    QTest::newRow("name with # and %") << QStringLiteral("Drum #1 50%");
}

void TestPagesX11::songDraggedIntoAnotherProgram()
{
    QFETCH(QString, name);
    UserFolders user;
    // The instrument holds one song, the first demo song under the row's name.
    const QString content = user.path("files");
    const StoredSong demo = demoSongs().first();
    QVERIFY(writeFile(content + QStringLiteral("/song.bin"), demo.data));
    QVERIFY(writeFile(content + QStringLiteral("/songs.tsv"), "5\t100\t" + name.toUtf8() + "\tsong.bin\n"));

    auto program = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument=") + content});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);
    click(window, tabCentre(1));
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(tileCentre(0) + QPoint(-50, -20)), kTileFill, kWaitMs);

    auto target =
        user.start(QStringLiteral(QUORVANE_DROP_TARGET), {QStringLiteral("800"), QStringLiteral("200")});
    QByteArray said;
    QVERIFY(waitForOutput(target.get(), &said, "ready\n"));
    const WId targetWindow = waitForWindow(target.get());
    QVERIFY(targetWindow);
    const QPoint origin = windowPosition(window);
    const QPoint targetCentre = windowPosition(targetWindow) + QPoint(150, 150);

    // Press on the tile, wait for the file, then move in small steps onto the other program and
    // let go once it has taken the drag.
    const QString exports = user.path("data") + QLatin1Char('/') +
                            ProgramIdentity::folderLevels().join(QLatin1Char('/')) + QStringLiteral("/Songs");
    const QPoint start = origin + tileCentre(0);
    moveTo(start);
    run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(midiFiles(exports).size(), 1, kWaitMs);
    for (int step = 1; step <= 12; ++step)
        moveTo(start + (targetCentre - start) * step / 12);
    QVERIFY2(waitForOutput(target.get(), &said, "over\n"), said.constData());
    run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});

    int exitCode = -1;
    QVERIFY(finishes(target.get(), &exitCode));
    said += target->readAllStandardOutput();
    const QStringList lines = QString::fromUtf8(said).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 4 && lines.at(3).startsWith(QLatin1String("drop 1")),
             qPrintable(lines.join(QLatin1Char('|'))));
    const QUrl url = QUrl::fromEncoded(lines.at(2).toUtf8());
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    const QString file = url.toLocalFile();
    QCOMPARE(QFileInfo(file).absolutePath(), exports);
    QVERIFY2(QFileInfo(file).fileName().startsWith(name), qPrintable(file));
    QVERIFY(QFileInfo::exists(file));

    // An independent reader takes it as the song it is.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SMF_CHECKER), file});
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    const QString report = QString::fromUtf8(python.readAllStandardOutput());
    QVERIFY2(report.startsWith(QLatin1String("type=1")), qPrintable(report.left(200)));
    const int tracks = report.section(QLatin1String("tracks="), 1).section(QLatin1Char('\n'), 0, 0).toInt();
    QVERIFY2(tracks >= 3, qPrintable(report.left(200)));
    quitInOrder(program.get());
}

void TestPagesX11::receiveAndSendWithTheMouse()
{
    UserFolders user;
    auto program = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument")});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);

    // No performance yet: the name field is empty black, the send button veiled.
    const QRect nameField(20, 41 + 32, 600, 36);
    QImage shot = grab(window);
    QCOMPARE(countNear(shot, nameField, Qt::white), 0);
    const QPoint sendCentre(320, 41 + 137 + 37);
    const QPoint receiveCentre(320, 41 + 248 + 37);
    QVERIFY(countNear(shot, QRect(sendCentre - QPoint(90, 30), QSize(20, 20)), QColor(66, 69, 66)) > 0 ||
            countNear(shot, QRect(sendCentre - QPoint(90, 30), QSize(20, 20)), QColor(52, 54, 52)) > 0);

    click(window, receiveCentre);
    // The name appears, and "Received at" with the date and its mark.
    QTRY_VERIFY_WITH_TIMEOUT(countNear(grab(window), nameField, Qt::white) > 50, kWaitMs);
    shot = grab(window);
    QVERIFY(countNear(shot, QRect(20, 41 + 76, 290, 20), Qt::white) > 20);  // "Received at"
    QVERIFY(countNear(shot, QRect(330, 41 + 76, 290, 20), Qt::white) > 20); // the date

    // Sending it back raises no message: time for the send to end and for a message, which
    // must not come.
    click(window, sendCentre);
    QTest::qWait(2000);
    shot = grab(window);
    QCOMPARE(countNear(shot, QRect(130, 140, 380, 120), Qt::red), 0);
    QCOMPARE(shot.pixelColor(13, 20), kOnline);
    quitInOrder(program.get());
}

void TestPagesX11::slowReceiveShowsTheWaitCursor()
{
    UserFolders user;
    // Slow enough that the transfer is seen running: the demo performance takes seconds.
    const QString folder = user.path("files") + QStringLiteral("/slow");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFile(folder + QStringLiteral("/instrument.conf"), "rate=1000\n"));
    auto program = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument=") + folder});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);

    const QPoint receiveCentre(320, 41 + 248 + 37);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
         QString::number(receiveCentre.x()), QString::number(receiveCentre.y())});
    // The pointer's way in is handled, and the cursor the window then asked for is shown.
    QVERIFY(waitForEventsHandled(window));
    const QImage idle = cursorImage();
    QVERIFY(!idle.isNull());

    click(window, receiveCentre);
    // Busy: the wait cursor over the window, then the progress on its panel.
    QTRY_VERIFY_WITH_TIMEOUT(cursorImage() != idle, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(countNear(grab(window), QRect(200, 214, 240, 52), Qt::white) > 20, kWaitMs);
    // Done: the performance shows and the cursor is the usual one again.
    const QRect nameField(20, 41 + 32, 600, 36);
    QTRY_VERIFY_WITH_TIMEOUT(countNear(grab(window), nameField, Qt::white) > 50, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(cursorImage() == idle, kWaitMs);
    quitInOrder(program.get());
}

void TestPagesX11::songMenuByKeyboard()
{
    // The keyboard goes where a window manager gives it, as on a desktop.
    if (!m_windowManager)
        m_windowManager = startWindowManager();
    QVERIFY(m_windowManager);
    UserFolders user;
    // Two songs: the one saved must be the one whose tile has the keyboard.
    const QString content = user.path("files") + QStringLiteral("/instrument");
    QVERIFY(QDir().mkpath(content));
    const QVector<StoredSong> demo = demoSongs();
    QVERIFY(writeFile(content + QStringLiteral("/first.bin"), demo.at(0).data));
    QVERIFY(writeFile(content + QStringLiteral("/second.bin"), demo.at(1).data));
    QVERIFY(writeFile(content + QStringLiteral("/songs.tsv"),
                      "4\t100\tAlpha\tfirst.bin\n9\t200\tBravo\tsecond.bin\n"));
    const QString folder = user.path("files") + QStringLiteral("/saved");
    QVERIFY(QDir().mkpath(folder));
    const QString saved = folder + QStringLiteral("/Chosen.mid");
    QGuiApplication::clipboard()->clear();

    auto program = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument=") + content});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(13, 20), kOnline, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, kWaitMs);

    // Alt+2 shows the page with the list in focus, sorted by name; End makes the last tile
    // current, and the Menu key opens its menu, where S is "Save As...".
    QVERIFY(pressKeys(window, {QStringLiteral("alt+2")}));
    QTRY_COMPARE_WITH_TIMEOUT(grab(window).pixelColor(tileCentre(1) + QPoint(-50, -20)), kTileFill, kWaitMs);
    QVERIFY(pressKeys(window, {QStringLiteral("End"), QStringLiteral("Menu")}));
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 2, kWaitMs);
    QVERIFY(pressKeys(window, {QStringLiteral("s")}));
    // The song is fetched, then the dialog asks where it goes.
    const WId dialog = waitForActiveWindow(program->processId(), QStringLiteral("Save Song As"));
    QVERIFY(dialog);
    QVERIFY(chooseInFileDialog(window, dialog, saved));
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()), QList<WId>{window}, kWaitMs);

    // The song is the current tile's, Bravo (number 9, last by name), and the saved file holds
    // byte for byte what the command-line tool writes for it.
    const QString exports = user.path("data") + QLatin1Char('/') +
                            ProgramIdentity::folderLevels().join(QLatin1Char('/')) + QStringLiteral("/Songs");
    const QStringList exported = midiFiles(exports);
    QCOMPARE(exported.size(), 1);
    const QString cliFolder = user.path("files") + QStringLiteral("/cli");
    QVERIFY(QDir().mkpath(cliFolder));
    auto cli = user.start(QStringLiteral(QUORVANE_CLI),
                          {QStringLiteral("--virtual-instrument=") + content, QStringLiteral("export-song"),
                           QStringLiteral("9"), cliFolder});
    int exitCode = -1;
    QVERIFY(finishes(cli.get(), &exitCode));
    QCOMPARE(exitCode, 0);
    const QString written = QString::fromLocal8Bit(cli->readAllStandardOutput()).trimmed();
    QCOMPARE(QFileInfo(written).fileName(), exported.first());
    const QByteArray expected = contents(written);
    QVERIFY(!expected.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(contents(saved), expected, kWaitMs);

    // Shift+F10 opens the same tile's menu, where C is "Copy": the song's file is on the
    // clipboard for any program of the session.
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, kWaitMs);
    QVERIFY(pressKeys(window, {QStringLiteral("shift+F10")}));
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsOf(program->processId()).size(), 2, kWaitMs);
    QVERIFY(pressKeys(window, {QStringLiteral("c")}));
    QTRY_COMPARE_WITH_TIMEOUT(clipboardUrls(),
                              QList<QUrl>{QUrl::fromLocalFile(exports + QLatin1Char('/') + exported.first())},
                              kWaitMs);
    QCOMPARE(contents(clipboardUrls().first().toLocalFile()), expected);
    quitInOrder(program.get());
}

void TestPagesX11::cleanupTestCase()
{
    if (m_windowManager) {
        m_windowManager->terminate();
        m_windowManager->waitForFinished(3000);
    }
}

QTEST_MAIN(TestPagesX11)
#include "tst_pages_x11.moc"
