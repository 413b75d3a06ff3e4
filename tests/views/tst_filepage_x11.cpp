// The file page in a real X server: a name typed into the field, saved with a click and
// loaded back; a library file dropped onto the window from another program; a second start's
// file ending up on the page.

#include "desktop/ProgramIdentity.h"
#include "tests/support/X11Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTest>
#include <QX11Info>

using namespace X11Session;

namespace {

const QPoint kSaveTab(576, 448);
const QPoint kLoadTab(448, 448);
const QPoint kNameField(301, 41 + 10 + 16);
const QPoint kActionButton(573, 41 + 10 + 34);
// The current tab's ground.
const QColor kCurrentTab(66, 69, 66);

QString title(const QString &file)
{
    return file + QStringLiteral(" - ") + ProgramIdentity::kApplication;
}

// Each input returns once the program has handled it; false when it did not answer.
bool click(WId window, const QPoint &at)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
         QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    return waitForEventsHandled(window);
}

bool type(WId window, const QString &text)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    return waitForEventsHandled(window);
}

bool key(WId window, const QString &name)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
    return waitForEventsHandled(window);
}

// Types a name into the file name field as a user does, then acts on it: with Return in the
// field, or with the page's button (whose press commits the typing first).
bool nameAndAct(WId window, const QPoint &tab, const QString &name, bool byReturn = true)
{
    return click(window, tab) && click(window, kNameField) && key(window, QStringLiteral("ctrl+a")) &&
           type(window, name) &&
           (byReturn ? key(window, QStringLiteral("Return")) : click(window, kActionButton));
}

// Whether the window shows the page of the tab at that point.
bool showsTab(const QImage &image, const QPoint &tab)
{
    return countNear(image, QRect(tab - QPoint(50, 20), QSize(100, 40)), kCurrentTab) > 2000;
}

int whitePixels(const QImage &image, const QRect &region)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            n += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    return n;
}

} // namespace

class TestFilePageX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typeSaveAndLoadBack();
    void dropFromAnotherProgram();
    void handOverEndsOnThePage();
};

void TestFilePageX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QX11Info::isPlatformX11(), "needs an X server (xvfb-run)");
    switchAutoRepeatOff();
}

void TestFilePageX11::typeSaveAndLoadBack()
{
    UserFolders user;
    auto program = user.start(QStringLiteral(QUORVANE), {QStringLiteral("--virtual-instrument")});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    const QString home = user.path("home");

    QVERIFY(nameAndAct(window, kSaveTab, QStringLiteral("First Pad")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home + QStringLiteral("/First Pad.QLB")), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("First Pad.QLB")), kWaitMs);
    QVERIFY(nameAndAct(window, kSaveTab, QStringLiteral("Second"), false));
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Second.QLB")), kWaitMs);
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/Second.QLB")));

    QVERIFY(nameAndAct(window, kLoadTab, QStringLiteral("First Pad.QLB")));
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("First Pad.QLB")), kWaitMs);
    quitInOrder(program.get());
}

void TestFilePageX11::dropFromAnotherProgram()
{
    UserFolders user;
    const QString file = user.path("files") + QStringLiteral("/Dropped.QLB");
    QVERIFY(user.makeLibrary(file));
    auto program = user.start(QStringLiteral(QUORVANE), {});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    auto source = user.start(QStringLiteral(QUORVANE_DRAG_SOURCE),
                             {file, QStringLiteral("800"), QStringLiteral("200")});
    QByteArray said;
    QVERIFY(waitForOutput(source.get(), &said, "ready\n"));
    const WId sourceWindow = waitForWindow(source.get());
    QVERIFY(sourceWindow);

    const QPoint from = windowPosition(sourceWindow) + QPoint(100, 100);
    const QPoint to = windowPosition(window) + QPoint(320, 240);
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 12; ++step) {
        const QPoint at = from + (to - from) * step / 12;
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    // Let go once the window has taken the drag.
    QVERIFY2(waitForOutput(source.get(), &said, "accepted 1\n"), said.constData());
    run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    int exitCode = -1;
    QVERIFY(finishes(source.get(), &exitCode));
    said += source->readAllStandardOutput();
    QVERIFY2(said.contains("dropped 1"), said.constData()); // copied
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Dropped.QLB")), kWaitMs);
    quitInOrder(program.get());
}

void TestFilePageX11::handOverEndsOnThePage()
{
    UserFolders user;
    const QString file = user.path("files") + QStringLiteral("/Handed Over.QLB");
    QVERIFY(user.makeLibrary(file));
    auto program = user.start(QStringLiteral(QUORVANE), {});
    const WId window = waitForWindow(program.get());
    QVERIFY(window);
    const QRect nameField(110, 41 + 12, 380, 28);
    const QRect locationField(110, 41 + 48, 380, 28);
    QVERIFY(click(window, kLoadTab));
    // The page shows, its location filled in.
    QTRY_VERIFY_WITH_TIMEOUT(showsTab(grab(window), kLoadTab) && whitePixels(grab(window), locationField) > 0,
                             kWaitMs);
    const int locationBefore = whitePixels(grab(window), locationField);
    QCOMPARE(whitePixels(grab(window), nameField), 0);

    auto second = user.start(QStringLiteral(QUORVANE), {file});
    int exitCode = -1;
    QVERIFY(finishes(second.get(), &exitCode, 5000));
    QCOMPARE(exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(windowName(window), title(QStringLiteral("Handed Over.QLB")), kWaitMs);
    // The page shows the file: its name, and its folder as the location.
    QVERIFY(click(window, kLoadTab));
    QTRY_VERIFY_WITH_TIMEOUT(showsTab(grab(window), kLoadTab) && whitePixels(grab(window), nameField) > 30,
                             kWaitMs);
    QVERIFY(whitePixels(grab(window), locationField) != locationBefore);
    quitInOrder(program.get());
}

QTEST_MAIN(TestFilePageX11)
#include "tst_filepage_x11.moc"
