/*
 * Tests the main window as a user and a screen reader meet it. They cover its fixed 640 by 480
 * layout and painting, the tabs and their keys, and the message and busy overlays. They also cover
 * results reported through model parameters, files opened by drop, by hand-over from a second
 * start and from the load page, the quit question, focus order, accessible names and states, and
 * the saved window position. Each test builds a Window, which owns a ModelMemAPI and the
 * MainWindow over it. State is set by writing model parameters such as kCommunicationState, and
 * the outcome is read from geometry, painted pixels, QAccessible and QSettings. Questions from
 * QMessageBox block in their own event loop, so they are answered from a timer by answerWhenAsked,
 * and init() clears the settings before every test.
 */
#include "app/BusyOverlay.h"
#include "app/ConnectionStateWidget.h"
#include "app/ImageResources.h"
#include "app/MainTabButton.h"
#include "app/MainTabView.h"
#include "app/MainWindow.h"
#include "app/ModelEditor.h"
#include "app/WindowHandOverTarget.h"
#include "desktop/ProgramIdentity.h"
#include "desktop/handover/HandOverHandler.h"
#include "instrument/DemoPerformance.h"
#include "memapi/MemProxy.h"
#include "model/ModelMemAPI.h"
#include "model/ResultCodes.h"
#include "tests/support/LibraryFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetPixels.h"
#include "views/AccessibleControl.h"
#include "views/DaisyButton.h"
#include "views/FileNameLineEdit.h"
#include "views/FileView.h"
#include "views/FocusRing.h"
#include "views/MessageView.h"
#include "views/PerformanceRecallView.h"
#include "views/SettingsView.h"
#include "views/SongImportView.h"
#include "views/nativeedit/NativeTextEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

// Colours the tab buttons are expected to paint: the fill of the checked tab, the text of the
// checked tab, and the separator line on the left edge of every tab after the first.
const QColor kCheckedBackground(66, 69, 66);
const QColor kCheckedText(237, 147, 154);
const QColor kSeparator(0, 0, 0);

// A model that starts with a library result still to be shown.
class ModelWithResult : public ModelMemAPI
{
public:
    // The result is set in the constructor, before any window exists, so startWithALastResult sees
    // what a newly built window does with a result that is already there.
    explicit ModelWithResult(int lastResult) { setLastFileResult(lastResult); }
};

// Owns a model and the window built over it. Members are destroyed in reverse order of
// declaration, so the window goes before the model it was given a pointer to.
struct Window
{
    std::unique_ptr<ModelMemAPI> model;
    std::unique_ptr<MainWindow> window;

    // The model may be a subclass such as ModelWithResult. Its registration is completed before
    // the MainWindow is constructed over it.
    explicit Window(std::unique_ptr<ModelMemAPI> m = std::make_unique<ModelMemAPI>()) : model(std::move(m))
    {
        model->completeRegistration();
        window = std::make_unique<MainWindow>(model.get());
    }
    ModelEditor *editor() const { return window->editor(); }
    MainTabView *tabs() const { return editor()->tabView(); }
    MessageView *messages() const { return editor()->messageView(); }
    // Shown, made the active window and waited for until exposed, because the tests then send
    // keys, paint, and ask which widget lies under a point.
    void show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
};

// Alpha-blends veil over below, channel by channel, as painting a translucent colour does. For
// example, white at alpha 16 over the checked fill (66,69,66) gives a = 16/255, and 66 * (1 - a) +
// 255 * a rounds to 78, so the result is about (78,81,78). The alpha of below is ignored, and the
// result is always opaque.
QColor blended(const QColor &below, const QColor &veil)
{
    const double a = veil.alphaF();
    auto mix = [a](int b, int v) { return qRound(b * (1 - a) + v * a); };
    return QColor(mix(below.red(), veil.red()), mix(below.green(), veil.green()),
                  mix(below.blue(), veil.blue()));
}

// Compares all four channels, alpha included, each within the tolerance, so rounding in
// antialiasing or blending does not fail a check. With the default of 2, a channel of 66 matches
// anything from 64 to 68.
bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// Looks only at a QMessageBox that is the active modal widget and returns its button with exactly
// this text. It returns null when no such box is up, when no button has that text, or when the
// button found is not a QPushButton.
QPushButton *messageBoxButton(const QString &text)
{
    QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

// Answers the next message box once it is up, however many event loops turn before it does.
// The answer must not fail half-way: a question left open would hold its loop forever.
void answerWhenAsked(QTimer *timer, const std::function<void(QMessageBox *)> &answer)
{
    // Polls every 10 ms because the box only appears once close() or a key press has entered the
    // box's own event loop, which may be several loop turns later.
    timer->setInterval(10);
    // Every tick ignores anything but a visible QMessageBox. The timer is stopped before answer
    // runs, so answer runs once even when it turns event loops itself, as the hand-over tests do.
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QMessageBox *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        answer(box);
    });
    timer->start();
}

// A widget bound to a parameter, for the editor's lookup.
class ProxyWidget : public QWidget, public MemProxy
{
public:
    using QWidget::QWidget;
    // Nothing to refresh: the widget exists only so that getParamIdAt can find a parameter under a
    // point.
    void updateParam() override {}
};

// A hand-over message with only its path set. handOverBringsTheWindowBack sends an empty path, a
// second start that names no file.
HandOverMessage handOverOf(const QString &path)
{
    HandOverMessage message;
    message.path = path;
    return message;
}

// The title expected with a file open: the file name, a spaced dash, then the application name,
// for example First.QLB - followed by the name.
QString titleOf(const QString &fileName)
{
    return fileName + QStringLiteral(" - ") + ProgramIdentity::kApplication;
}

// Sends only the drag-enter event, at 300,200, carrying the path as a local file URL. Acceptance
// says whether a drop would be offered there; it never reads the file, so the paths under /tmp
// need not exist.
bool dragIsAccepted(QWidget *target, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent event(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

} // namespace

// QTest runs the slots in the order declared here, calling init() before each one, and each test
// builds its own Window.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void windowShape();
    void backgroundCoversTheEditor();
    void firstPictureWaitsOnlyForTheFirstPage();
    void pageKeysMoveTheFocusStraightToThePage_data();
    void pageKeysMoveTheFocusStraightToThePage();
    void tabs_data();
    void tabs();
    void tabSwitchesKeepTheFilePage();
    void selectPageBeyondTheTabsDoesNothing();
    void tabButtonPainting_data();
    void tabButtonPainting();
    void indicatorColours_data();
    void indicatorColours();
    void fontsResolveToMPlus();

    void overlayShowsMessages();
    void overlayOutsideClicks_data();
    void overlayOutsideClicks();
    void overlayReceiverShowingANewMessage();
    void overlayReturnsFocus();
    void overlayWithoutCloseTextShowsNothing();

    void busyOverlay_data();
    void busyOverlay();
    void communicationResults_data();
    void communicationResults();
    void libraryFileLoaded();
    void startWithALastResult_data();
    void startWithALastResult();
    void dropAcceptance_data();
    void dropAcceptance();
    void dropLoadsTheFile();
    void openFileRefusedWhileBusyOrModal();
    void handedOverFilesOpenInTurn();
    void handOverBringsTheWindowBack();
    void handedOverPathCauses_data();
    void handedOverPathCauses();
    void readersKeepThePerformance_data();
    void readersKeepThePerformance();
    void paramIdAt();

    void shortcuts_data();
    void shortcuts();
    void closeByKeysAsksFirst_data();
    void closeByKeysAsksFirst();
    void focusOrderPerPage_data();
    void focusOrderPerPage();
    void focusRingOnlyAfterAKey();
    void messageByKeyboard();
    void busyKeepsTheKeys();
    void accessibleWidgets_data();
    void accessibleWidgets();

    void windowPositionRestored_data();
    void windowPositionRestored();
    void windowPositionSaved();
    void closeWithoutUnsavedData();
    void closeWithUnsavedDataAsks_data();
    void closeWithUnsavedDataAsks();

private:
    TestEnvironment m_environment;
};

// Registered so that QSignalSpy can record dialogDismissed arguments and
// value<MessageView::Result>() can read them back.
void TestWindow::initTestCase()
{
    QVERIFY(m_environment.setUp());
    qRegisterMetaType<MessageView::Result>();
    // Registered once for the whole run and unregistered in cleanupTestCase.
    ImageResources::registerImages();
}

void TestWindow::cleanupTestCase()
{
    ImageResources::unregisterImages();
}

// Runs before every test and uses the same organization and application keys the window reads and
// writes, so a position or option saved by one test cannot reach the next.
void TestWindow::init()
{
    QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    settings.clear();
    // No library file transfer waits for an instrument in these tests.
    settings.setValue(QStringLiteral("AutomaticSendReceiveState"), 0);
}

// Checks the fixed layout. The window is 640 by 480 and cannot be resized; the tab view starts 41
// pixels down; tabs of 128 by 63 sit side by side along its bottom at y 376; and page 0 fills the
// 374 pixels above them.
void TestWindow::windowShape()
{
    Window w;
    QCOMPARE(w.window->windowTitle(), ProgramIdentity::kApplication);
    QCOMPARE(w.window->size(), QSize(640, 480));
    QCOMPARE(w.window->minimumSize(), QSize(640, 480));
    QCOMPARE(w.window->maximumSize(), QSize(640, 480));
    QCOMPARE(w.editor()->geometry(), QRect(0, 0, 640, 480));
    QCOMPARE(w.tabs()->geometry(), QRect(0, 41, 640, 439));
    QCOMPARE(w.editor()->connectionStateWidget()->geometry(), QRect(13, 9, 124, 24));
    // Tab i starts at x = 128 * i, so for example tab 4 spans 512 to 639, the window's right edge.
    for (int i = 0; i < MainTabView::kTabCount; ++i)
        QCOMPARE(w.tabs()->tabButton(i)->geometry(), QRect(128 * i, 376, 128, 63));
    // The Song Import label is split into two lines, one word each.
    QCOMPARE(w.tabs()->tabButton(1)->lines(),
             (QStringList{QStringLiteral("Song"), QStringLiteral("Import")}));
    QCOMPARE(w.tabs()->page(0)->geometry(), QRect(0, 0, 640, 374));
    QVERIFY(w.messages()->isHidden());
    QVERIFY(w.editor()->busyOverlay()->isHidden());
    // The editor can already be rendered into an image before the window has ever been shown.
    QVERIFY(!w.editor()->grab().toImage().isNull());
}

void TestWindow::firstPictureWaitsOnlyForTheFirstPage()
{
    Window w;
    QSignalSpy shown(w.editor(), &ModelEditor::firstPictureShown);
    // Counts the page widgets other than Recall that exist under the tab view: none before the
    // first show, all three after it.
    const auto hiddenPages = [&w] {
        return w.tabs()->findChildren<SongImportView *>().size() +
               w.tabs()->findChildren<SettingsView *>().size() + w.tabs()->findChildren<FileView *>().size();
    };
    QCOMPARE(hiddenPages(), 0);
    w.show();
    // The first picture must come within five seconds, and exactly once.
    QVERIFY(shown.wait(5000));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(hiddenPages(), 3);
    // The keys reach the pages made later: Alt+3 shows the setup page.
    QTest::keyClick(w.window.get(), Qt::Key_3, Qt::AltModifier);
    // The Alt+3 key is sent to the window; the setup page it reaches was made only after the first
    // picture.
    QVERIFY(w.tabs()->settingsView()->isVisible());
}

void TestWindow::pageKeysMoveTheFocusStraightToThePage_data()
{
    QTest::addColumn<bool>("built");
    // The file page's widgets are made as it first shows, or were made before.
    QTest::newRow("first show") << false;
    QTest::newRow("shown before") << true;
}

// A page key moves the keyboard from the page shown to the new page's first control, and
// nowhere else: a screen reader names every control the focus passes.
void TestWindow::pageKeysMoveTheFocusStraightToThePage()
{
    QFETCH(bool, built);
    Window w;
    w.show();
    // Showing the Load page and coming back builds the file page's widgets before the key press,
    // the second row's case.
    if (built) {
        w.tabs()->selectPage(3);
        w.tabs()->selectPage(0);
    }
    // A control of the Recall page that takes the keyboard with no instrument online.
    QWidget *control = nullptr;
    // Takes the first child, in findChildren order, that is enabled, visible and accepts Tab
    // focus; with no instrument online the send and receive buttons are disabled and skipped.
    for (QWidget *child : w.tabs()->recallView()->findChildren<QWidget *>()) {
        if (!control && child->isEnabled() && child->isVisible() && (child->focusPolicy() & Qt::TabFocus))
            control = child;
    }
    QVERIFY(control);
    control->setFocus(Qt::TabFocusReason);
    // QTRY because the focus change may be delivered only after a turn of the event loop.
    QTRY_COMPARE(QApplication::focusWidget(), control);
    QList<QWidget *> focused;
    // Declared after focused, so it is destroyed first and the lambda capturing focused by
    // reference is disconnected before focused goes away.
    QObject listening; // ends the connection with the test
    connect(qApp, &QApplication::focusChanged, &listening,
            [&focused](QWidget *, QWidget *now) { focused << now; });
    // Ctrl+S shows the Save page; from here on, every widget that gains the focus is recorded.
    QTest::keyClick(w.window.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(w.tabs()->fileView()->isVisible());
    // Exactly one focus change, straight to the name field. Passing through the tab buttons or
    // another control first would add entries to the list.
    QCOMPARE(focused, QList<QWidget *>{w.tabs()->fileView()->nameField()});
}

// The window keeps one column of its background and the mark's box: put back together, at a
// ratio of 1, it is the whole picture as the build renders it, to the last pixel.
void TestWindow::backgroundCoversTheEditor()
{
    Window w;
    // The reference image rendered by the build at ratio 1, converted to RGB32 so that its pixel()
    // values compare directly with the rendered image.
    const QImage whole = QImage(QStringLiteral(QUORVANE_WHOLE_BACKGROUND_DIR "/background_1x.png"))
                             .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(whole.size(), QSize(640, 480));
    // The editor's own painting, without the widgets over it.
    QImage shown(w.editor()->size(), QImage::Format_RGB32);
    // Filled with magenta first, so that any pixel the editor leaves unpainted shows up as a
    // mismatch.
    shown.fill(Qt::magenta);
    // An empty region renders the whole widget, and empty render flags leave out both the children
    // and the window background, so only the editor's own painting lands in the image.
    w.editor()->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            // Fails at the first differing pixel, naming its position and both colours in hex.
            if (shown.pixel(x, y) != whole.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("%1,%2: %3 against %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixelColor(x, y).name(), whole.pixelColor(x, y).name())));
        }
    }
}

void TestWindow::tabs_data()
{
    // fileMode -1 means the row does not check the file page's mode. Load and Save share page 3
    // and differ only in its mode, 0 or 1.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("visiblePage");
    QTest::addColumn<int>("fileMode");
    QTest::newRow("Recall") << 0 << 0 << -1;
    QTest::newRow("Song Import") << 1 << 1 << -1;
    QTest::newRow("Setup") << 2 << 2 << -1;
    QTest::newRow("Load") << 3 << 3 << 0;
    QTest::newRow("Save") << 4 << 3 << 1;
}

void TestWindow::tabs()
{
    QFETCH(int, tab);
    QFETCH(int, visiblePage);
    QFETCH(int, fileMode);
    Window w;
    w.show();
    // Twice: clicking the tab that is shown changes nothing.
    for (int click = 0; click < 2; ++click) {
        // The second pass clicks the tab that is already shown and must leave every check as it
        // was.
        QTest::mouseClick(w.tabs()->tabButton(tab), Qt::LeftButton);
        // Only the clicked tab is checked, so a second checked tab would fail here.
        for (int i = 0; i < MainTabView::kTabCount; ++i)
            QCOMPARE(w.tabs()->tabButton(i)->isChecked(), i == tab);
        // Four pages are checked: tab 4 has no page of its own and shows page 3.
        for (int page = 0; page < 4; ++page)
            QCOMPARE(w.tabs()->page(page)->isVisible(), page == visiblePage);
        if (fileMode >= 0)
            QCOMPARE(w.tabs()->fileView()->mode(), fileMode);
    }
}

// Moving between Load and Save changes the mode of the one file page each time, in both
// directions.
void TestWindow::tabSwitchesKeepTheFilePage()
{
    Window w;
    w.show();
    QTest::mouseClick(w.tabs()->tabButton(3), Qt::LeftButton);
    QCOMPARE(w.tabs()->fileView()->mode(), 0);
    QTest::mouseClick(w.tabs()->tabButton(4), Qt::LeftButton);
    QVERIFY(w.tabs()->fileView()->isVisible());
    QCOMPARE(w.tabs()->fileView()->mode(), 1);
    QTest::mouseClick(w.tabs()->tabButton(3), Qt::LeftButton);
    QCOMPARE(w.tabs()->fileView()->mode(), 0);
}

// The indexes 5 and -1 fall outside the tabs and leave tab 2 checked and shown; a valid index
// still works after them.
void TestWindow::selectPageBeyondTheTabsDoesNothing()
{
    Window w;
    w.show();
    w.tabs()->selectPage(2);
    w.tabs()->selectPage(5);
    w.tabs()->selectPage(-1);
    QVERIFY(w.tabs()->tabButton(2)->isChecked());
    QVERIFY(w.tabs()->page(2)->isVisible());
    w.tabs()->selectPage(0);
    QVERIFY(w.tabs()->tabButton(0)->isChecked());
    QVERIFY(w.tabs()->page(0)->isVisible());
}

void TestWindow::tabButtonPainting_data()
{
    // down is the pressed look. The newlines in the label choose the case: one line, two lines,
    // three or more (which paint nothing), and a trailing newline, which is checked for text but
    // not for a split.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("down");
    QTest::newRow("first, checked") << 0 << QStringLiteral("Recall") << true << false;
    QTest::newRow("first, unchecked") << 0 << QStringLiteral("Recall") << false << false;
    QTest::newRow("two lines, checked") << 1 << QStringLiteral("Song\nImport") << true << false;
    QTest::newRow("unchecked") << 2 << QStringLiteral("Setup") << false << false;
    QTest::newRow("checked and pressed") << 3 << QStringLiteral("Load") << true << true;
    QTest::newRow("three lines paint nothing") << 4 << QStringLiteral("a\nb\nc") << true << true;
    QTest::newRow("empty second line") << 2 << QStringLiteral("Setup\n") << true << false;
}

void TestWindow::tabButtonPainting()
{
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(bool, checked);
    QFETCH(bool, down);
    QWidget parent;
    MainTabButton button(&parent, index);
    button.setGeometry(0, 0, 128, 63);
    button.setLabel(label);
    button.setChecked(checked);
    button.setDown(down);
    const QImage image = WidgetPixels::painted(&button);

    // With two or more newlines, every pixel of the button must stay transparent.
    if (label.count(QLatin1Char('\n')) >= 2) {
        QVERIFY(WidgetPixels::allTransparent(image));
        return;
    }
    // Unchecked tabs have a transparent fill. Pressing lays white at alpha 16 over the fill, so a
    // checked and pressed tab's (66,69,66) becomes about (78,81,78).
    QColor background = checked ? kCheckedBackground : QColor(0, 0, 0, 0);
    if (down)
        background = blended(background, QColor(255, 255, 255, 16));
    // Sampled at the middle of the width, two rows from the top, and printed as ARGB hex on
    // failure.
    QVERIFY2(near(image.pixelColor(64, 2), background),
             qPrintable(image.pixelColor(64, 2).name(QColor::HexArgb)));
    // The separator on the left edge of every tab but the first.
    const QColor edge = image.pixelColor(0, 31);
    // Column 0 at mid-height: the black separator on every tab after the first, veiled like the
    // fill when pressed; on tab 0 it is just the fill.
    if (index > 0)
        QVERIFY(near(edge, down ? blended(kSeparator, QColor(255, 255, 255, 16)) : kSeparator));
    else
        QVERIFY(near(edge, background));
    // Only unpressed rows check the text colour: the accent on a checked tab and gray otherwise,
    // with not one pixel of the other colour.
    if (!down) {
        const QColor text = checked ? kCheckedText : QColor(Qt::gray);
        const QColor other = checked ? QColor(Qt::gray) : kCheckedText;
        QVERIFY(WidgetPixels::countColor(image, text) > 10);
        QCOMPARE(WidgetPixels::countColor(image, other), 0);
    }
    // A label ending in a newline is skipped here, since only one line of it holds text.
    if (label.contains(QLatin1Char('\n')) && !label.endsWith(QLatin1Char('\n'))) {
        // Two lines: one above the middle, one below.
        const QColor text = checked ? kCheckedText : QColor(Qt::gray);
        // Pixels of the text colour are counted above row 31 and from row 31 down; both counts
        // must be over 10.
        int above = 0;
        int below = 0;
        for (int y = 0; y < 63; ++y)
            for (int x = 0; x < 128; ++x)
                if (image.pixelColor(x, y) == text)
                    (y < 31 ? above : below)++;
        QVERIFY(above > 10);
        QVERIFY(below > 10);
    }
}

void TestWindow::indicatorColours_data()
{
    // The indicator's states 0, 1 and 2 (Offline, Not Ready, Online) and the colour each one
    // paints.
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("color");
    QTest::newRow("Offline") << 0 << QColor(116, 116, 116);
    QTest::newRow("Not Ready") << 1 << QColor(237, 147, 154);
    QTest::newRow("Online") << 2 << QColor(117, 156, 236);
}

void TestWindow::indicatorColours()
{
    QFETCH(int, state);
    QFETCH(QColor, color);
    Window w;
    ConnectionStateWidget *indicator = w.editor()->connectionStateWidget();
    // The indicator starts at 0 before any model value is written.
    QCOMPARE(indicator->state(), 0);
    indicator->setState(state);
    const QImage image = WidgetPixels::painted(indicator);
    // The frame, left and right, and the text all in the state's colour.
    QCOMPARE(image.pixelColor(0, 12), color);
    // Column 123 is the last of the 124-pixel width, so this is the right edge of the frame.
    QCOMPARE(image.pixelColor(123, 12), color);
    // More than 268 (124 * 2 + 20) pixels in the colour, enough for two full rows of frame across
    // the width plus some text.
    QVERIFY(WidgetPixels::countColor(image, color) > 124 * 2 + 20);
    // Inside the frame near the top, at 60,2, nothing is painted.
    QCOMPARE(image.pixelColor(60, 2).alpha(), 0);

    // Through the model: the editor follows kConnectionState.
    w.model->setIntCurrent(kConnectionState, state == 0 ? 1 : state);
    // A 0 row writes 1 instead, a value unlike the indicator's starting 0, so every row sees the
    // indicator follow a model change to the value written.
    QCOMPARE(indicator->state(), state == 0 ? 1 : state);
}

void TestWindow::fontsResolveToMPlus()
{
    Window w;
    const QFontInfo application(QApplication::font());
    // The family asked for is one the system has: a missing one sends the first text on a
    // search through every font for a stand-in.
    QVERIFY(QFontDatabase().hasFamily(QApplication::font().family()));
    // QFontInfo reports the font actually matched, not the one asked for: the application font is
    // 12 pixels, and the tab buttons use 19-pixel bold.
    QCOMPARE(QApplication::font().pixelSize(), 12);
    QCOMPARE(application.family(), QStringLiteral("M PLUS 1"));
    QCOMPARE(application.styleName(), QStringLiteral("Regular"));
    const QFontInfo tab(w.tabs()->tabButton(0)->font());
    QCOMPARE(tab.family(), QStringLiteral("M PLUS 1"));
    QCOMPARE(tab.styleName(), QStringLiteral("Bold"));
    QCOMPARE(tab.pixelSize(), 19);
}

void TestWindow::overlayShowsMessages()
{
    Window w;
    w.show();
    MessageView *view = w.messages();
    // The overlay covers the whole window. Its panel is 400 by 261 at 120,109, centred across the
    // width (120 + 400 + 120 = 640).
    QCOMPARE(view->geometry(), QRect(0, 0, 640, 480));
    QCOMPARE(view->panel(), QRect(120, 109, 400, 261));
    QSignalSpy spy(view, &MessageView::dialogDismissed);

    view->showMessage(MessageView::Error, QStringLiteral("File load error."), QString(),
                      QStringLiteral("OK"));
    QVERIFY(view->isVisible());
    // In findChildren order the close button comes first and the confirm button second.
    QList<DaisyButton *> buttons = view->findChildren<DaisyButton *>();
    QCOMPARE(buttons.size(), 2);
    QPushButton *close = buttons.at(0);
    QPushButton *confirm = buttons.at(1);
    QCOMPARE(close->text(), QStringLiteral("OK"));
    // With one button, close is centred: 273 + 94 / 2 = 320, the middle of 640.
    QCOMPARE(close->geometry(), QRect(273, 291, 94, 40));
    QVERIFY(!confirm->isVisible());
    const QImage image = WidgetPixels::painted(view);
    // Outside the panel there is a black veil at alpha 64, inside it solid black, and an error
    // adds red pixels.
    QCOMPARE(image.pixelColor(10, 10), QColor(0, 0, 0, 64));
    QCOMPARE(image.pixelColor(200, 120), QColor(0, 0, 0));
    QVERIFY(WidgetPixels::countColor(image, QColor(Qt::red)) > 10);

    // A question: white text and two buttons.
    view->showMessage(MessageView::Question, QStringLiteral("\"a.QLB\" will be overwritten."),
                      QStringLiteral("Overwrite"), QStringLiteral("Cancel"));
    // With two buttons, close moves left to 187 and confirm sits at 368, 87 pixels after close's
    // right edge at 281.
    QVERIFY(confirm->isVisible());
    QCOMPARE(close->geometry(), QRect(187, 291, 94, 40));
    QCOMPARE(confirm->geometry(), QRect(368, 291, 94, 40));
    QCOMPARE(confirm->text(), QStringLiteral("Overwrite"));
    QVERIFY(WidgetPixels::countColor(WidgetPixels::painted(view), QColor(Qt::white)) > 10);
    QCOMPARE(spy.count(), 0); // replacing a message dismisses nothing

    // Confirm emits Confirmed once and hides the overlay.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<MessageView::Result>(), MessageView::Confirmed);
    QVERIFY(!view->isVisible());

    view->showMessage(MessageView::Question, QStringLiteral("q"), QStringLiteral("Overwrite"),
                      QStringLiteral("Cancel"));
    // The close button emits Dismissed, which is the second recorded emission.
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(spy.at(1).at(0).value<MessageView::Result>(), MessageView::Dismissed);

    // Clicks on the pages below never arrive while a message shows.
    view->showMessage(MessageView::Error, QStringLiteral("x"), QString(), QStringLiteral("OK"));
    // 300,440 lies on the tab row, yet widgetAt finds the overlay there.
    QCOMPARE(QApplication::widgetAt(w.window->mapToGlobal(QPoint(300, 440))), view);
}

void TestWindow::overlayOutsideClicks_data()
{
    // A message is dismissed only when both the press and the release fall outside the panel
    // (120,109 to 520,370); if either lands on the panel, the question stays.
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("dismissed");
    QTest::newRow("outside, outside") << QPoint(20, 20) << QPoint(600, 450) << true;
    QTest::newRow("outside, on the panel") << QPoint(20, 20) << QPoint(300, 200) << false;
    QTest::newRow("on the panel, outside") << QPoint(300, 200) << QPoint(20, 20) << false;
    QTest::newRow("on the panel") << QPoint(300, 200) << QPoint(300, 200) << false;
}

void TestWindow::overlayOutsideClicks()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(bool, dismissed);
    Window w;
    w.show();
    MessageView *view = w.messages();
    QSignalSpy spy(view, &MessageView::dialogDismissed);
    view->showMessage(MessageView::Question, QStringLiteral("q"), QStringLiteral("Overwrite"),
                      QStringLiteral("Cancel"));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, release);
    QCOMPARE(spy.count(), dismissed ? 1 : 0);
    QCOMPARE(view->isVisible(), !dismissed);
    if (dismissed)
        QCOMPARE(spy.at(0).at(0).value<MessageView::Result>(), MessageView::Dismissed);
}

void TestWindow::overlayReceiverShowingANewMessage()
{
    Window w;
    w.show();
    MessageView *view = w.messages();
    view->showMessage(MessageView::Question, QStringLiteral("first"), QStringLiteral("Overwrite"),
                      QStringLiteral("Cancel"));
    // once makes the receiver act on the first dismissal only; it answers by showing an error,
    // which must then stay up.
    bool once = false;
    connect(view, &MessageView::dialogDismissed, this, [&] {
        if (once)
            return;
        once = true;
        view->showMessage(MessageView::Error, QStringLiteral("File save error."), QString(),
                          QStringLiteral("OK"));
    });
    // After dismiss() and its receiver have run, the error the receiver showed is the message on
    // screen, not a hidden overlay.
    view->dismiss();
    QVERIFY(view->isVisible());
    QCOMPARE(view->text(), QStringLiteral("File save error."));
    // The second button is hidden, since the error has no confirm text.
    QVERIFY(!view->findChildren<DaisyButton *>().at(1)->isVisible());
}

void TestWindow::overlayReturnsFocus()
{
    Window w;
    // A focusable field added to page 0 just for this test.
    QLineEdit *field = new QLineEdit(w.tabs()->page(0));
    w.show();
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    MessageView *view = w.messages();
    view->showMessage(MessageView::Error, QStringLiteral("x"), QString(), QStringLiteral("OK"));
    // Showing the message takes the focus away from the field, and dismissing it gives the focus
    // back.
    QVERIFY(QApplication::focusWidget() != field);
    view->dismiss();
    QCOMPARE(QApplication::focusWidget(), field);

    // The widget is gone meanwhile: nothing gets the focus back.
    view->showMessage(MessageView::Error, QStringLiteral("x"), QString(), QStringLiteral("OK"));
    // Deleted while the message is up; dismiss() must still hide the overlay with the field it
    // would return to gone.
    delete field;
    view->dismiss();
    QVERIFY(!view->isVisible());
}

void TestWindow::overlayWithoutCloseTextShowsNothing()
{
    Window w;
    w.show();
    MessageView *view = w.messages();
    // Without close text, the call is ignored whatever else it carries, both when nothing is shown
    // and, below, when a message is already up.
    view->showMessage(MessageView::Error, QStringLiteral("nothing"), QStringLiteral("Overwrite"), QString());
    QVERIFY(!view->isVisible());
    QVERIFY(view->text().isEmpty());
    view->showMessage(MessageView::Error, QStringLiteral("shown"), QString(), QStringLiteral("OK"));
    view->showMessage(MessageView::Question, QStringLiteral("ignored"), QString(), QString());
    QCOMPARE(view->text(), QStringLiteral("shown"));
    // No white pixels: the ignored question's text did not replace the error.
    QCOMPARE(WidgetPixels::countColor(WidgetPixels::painted(view), QColor(Qt::white)), 0);
}

void TestWindow::busyOverlay_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("busy");
    // States 2 to 5 count as busy; 0 and 1 do not.
    for (int state = 0; state <= 5; ++state)
        QTest::addRow("state %d", state) << state << (state >= 2 && state <= 5);
}

void TestWindow::busyOverlay()
{
    QFETCH(int, state);
    QFETCH(bool, busy);
    Window w;
    w.show();
    w.model->setIntCurrent(kCommunicationState, state);
    // The model keeps the value as written, so the check below sees the state the row asked for.
    QCOMPARE(w.model->getIntCurrent(kCommunicationState), state);
    QWidget *overlay = w.editor()->busyOverlay();
    QCOMPARE(overlay->isVisible(), busy);
    if (busy) {
        // Presses land on the overlay, not on the tabs below, under the wait cursor.
        QCOMPARE(QApplication::widgetAt(w.window->mapToGlobal(QPoint(300, 440))), overlay);
        // The click lands on the tab button behind the overlay; only the cursor is checked after
        // it.
        QTest::mouseClick(w.tabs()->tabButton(2), Qt::LeftButton);
        QCOMPARE(overlay->cursor().shape(), Qt::WaitCursor);
        // Nothing drawn for the first second; then how far the transfer has come.
        BusyOverlay *progress = w.editor()->busyOverlay();
        // Right after the state change the overlay has no text and paints nothing.
        QVERIFY(progress->shownText().isEmpty());
        QVERIFY(WidgetPixels::allTransparent(WidgetPixels::painted(progress)));
        // Within ten seconds the text appears: Sending... for state 3, and Receiving... for 2, 4
        // and 5.
        QTRY_COMPARE_WITH_TIMEOUT(progress->shownText(),
                                  state == 3 ? QStringLiteral("Sending...") : QStringLiteral("Receiving..."),
                                  10000);
        const QImage image = WidgetPixels::painted(progress);
        QCOMPARE(image.pixelColor(205, 240), QColor(Qt::black));  // the panel
        QVERIFY(WidgetPixels::countColor(image, Qt::white) > 20); // its text
        QCOMPARE(image.pixelColor(100, 100).alpha(), 0);          // and nothing else
    }
    // Going back to 0 hides the overlay and clears its text.
    w.model->setIntCurrent(kCommunicationState, 0);
    QVERIFY(!overlay->isVisible());
    QVERIFY(w.editor()->busyOverlay()->shownText().isEmpty());

    // A window built during a transfer starts with the overlay up.
    if (busy) {
        // A second MainWindow over the same model, made while busy, is destroyed at the end of
        // this block.
        w.model->setIntCurrent(kCommunicationState, state);
        MainWindow second(w.model.get());
        QVERIFY(!second.editor()->busyOverlay()->isHidden());
        // Reset so the test's own window ends idle.
        w.model->setIntCurrent(kCommunicationState, 0);
    }
}

void TestWindow::communicationResults_data()
{
    // An empty message means the row expects no message at all.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("time out") << int(kResultFailed) << QStringLiteral("Time out error.");
    // ORing kLinkFailureBit into a code changes its message: song unusable alone shows nothing,
    // but with the bit it shows Song import error.
    QTest::newRow("song unusable with link drop")
        << (kLinkFailureBit | kResultSongUnusable) << QStringLiteral("Song import error.");
    QTest::newRow("plain transfer failure") << int(kResultTransferFailed) << QString();
    // Refused before it left: the link is fine, but the user must know nothing was sent.
    QTest::newRow("damaged performance")
        << int(kResultPerformanceDamaged) << QStringLiteral("The performance is damaged and was not sent.");
    QTest::newRow("song unusable") << int(kResultSongUnusable) << QString();
    QTest::newRow("success") << int(kResultSuccess) << QString();
}

void TestWindow::communicationResults()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    Window w;
    w.show();
    w.model->setIntCurrent(kCommunicationResult, kResultSongMissing); // so that the code is a change
    w.model->setIntCurrent(kCommunicationResult, code);
    QCOMPARE(w.messages()->isVisible(), !message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(w.messages()->text(), message);
        // The only visible button reads OK.
        QCOMPARE(w.messages()->findChildren<DaisyButton *>().at(0)->text(), QStringLiteral("OK"));
    }
}

void TestWindow::libraryFileLoaded()
{
    Window w;
    w.show();
    // Page 2 is shown and an old message is up, so each result can be seen to change or keep them.
    w.tabs()->selectPage(2);
    w.messages()->showMessage(MessageView::Error, QStringLiteral("old"), QString(), QStringLiteral("OK"));

    // A failure is reported by the file page itself; the editor leaves everything as it is.
    w.editor()->libraryFileLoaded(kFileLoadFailed);
    // A failed load leaves the old message and the setup page as they were.
    QVERIFY(w.messages()->isVisible());
    QCOMPARE(w.messages()->text(), QStringLiteral("old"));
    QVERIFY(w.tabs()->tabButton(2)->isChecked());

    // Loaded without a message: the old one goes and the Recall page shows.
    w.editor()->libraryFileLoaded(kFileNoMessage);
    // A load without a message removes the old message and returns to Recall.
    QVERIFY(!w.messages()->isVisible());
    QVERIFY(w.tabs()->tabButton(0)->isChecked());

    w.tabs()->selectPage(3);
    // A version result shows its message and also returns to Recall.
    w.editor()->libraryFileLoaded(kFileNewerVersion);
    QCOMPARE(w.messages()->text(), QStringLiteral("This file was previously saved by a newer version."));
    QVERIFY(w.tabs()->tabButton(0)->isChecked());
    // kFileUnknownVersion shows the generic Unknown error.
    w.editor()->libraryFileLoaded(kFileUnknownVersion);
    QCOMPARE(w.messages()->text(), QStringLiteral("Unknown error."));
}

void TestWindow::startWithALastResult_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("port open error") << int(kStatusPortFailed) << QStringLiteral("Port open error.");
    QTest::newRow("newer version") << int(kFileNewerVersion)
                                   << QStringLiteral("This file was previously saved by a newer version.");
    QTest::newRow("no message") << int(kFileNoMessage) << QString();
    QTest::newRow("status normal") << int(kStatusNormal) << QString();
    QTest::newRow("success") << int(kResultSuccess) << QString();
}

void TestWindow::startWithALastResult()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    // The window is built over a model that already holds the result, and it must show the message
    // at once or none at all.
    Window w(std::make_unique<ModelWithResult>(result));
    w.show();
    QCOMPARE(w.messages()->isVisible(), !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(w.messages()->text(), message);
}

void TestWindow::dropAcceptance_data()
{
    // Only a name whose suffix is .qlb, in any case, is taken, and only while idle (state 0) with
    // no modal window open; QLBB and a bare QLB with no dot are refused.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lower-case suffix") << QStringLiteral("a.qlb") << 0 << false << true;
    QTest::newRow("upper-case suffix") << QStringLiteral("Pad.QLB") << 0 << false << true;
    QTest::newRow("QLBB") << QStringLiteral("a.QLBB") << 0 << false << false;
    QTest::newRow("no suffix") << QStringLiteral("QLB") << 0 << false << false;
    QTest::newRow("other suffix") << QStringLiteral("a.mid") << 0 << false << false;
    QTest::newRow("transfer running") << QStringLiteral("a.QLB") << 3 << false << false;
    QTest::newRow("modal window open") << QStringLiteral("a.QLB") << 0 << true << false;
}

void TestWindow::dropAcceptance()
{
    QFETCH(QString, name);
    QFETCH(int, state);
    QFETCH(bool, modal);
    QFETCH(bool, accepted);
    Window w;
    w.show();
    QVERIFY(w.editor()->acceptDrops());
    w.model->setIntCurrent(kCommunicationState, state);
    // The dialog lives for the whole test but is shown, as modal, only in the modal row.
    QDialog dialog;
    if (modal) {
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QApplication::activeModalWidget());
    }
    // Only the drag enter is sent, so the name and the window's state decide; nothing is loaded.
    QCOMPARE(dragIsAccepted(w.editor(), QStringLiteral("/tmp/") + name), accepted);

    // Something that is not a file is never taken.
    QMimeData text;
    // Plain text that looks like a path, with no URL, is refused even though its name would pass.
    text.setText(QStringLiteral("/tmp/a.QLB"));
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.editor(), &event);
    QVERIFY(!event.isAccepted());
}

void TestWindow::dropLoadsTheFile()
{
    Window w;
    w.show();
    // A real library file, so the drop can load it.
    const QString path = m_environment.path() + QStringLiteral("/Dropped Pad.QLB");
    QVERIFY(LibraryFixtures::writeLibrary(path));
    w.messages()->showMessage(MessageView::Error, QStringLiteral("old"), QString(), QStringLiteral("OK"));

    // A drop goes where the drag entered and was accepted.
    QVERIFY(dragIsAccepted(w.editor(), path));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // The drop goes to the same point the drag entered at.
    QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.editor(), &drop);
    QVERIFY(drop.isAccepted());
    // The title now names the dropped file, and the old message has gone.
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Dropped Pad.QLB - ") + ProgramIdentity::kApplication);
    QVERIFY(!w.messages()->isVisible());

    // A file that cannot be loaded: said plainly, and the drop is not taken.
    const QString broken = m_environment.path() + QStringLiteral("/broken.QLB");
    // A file under an accepted name whose content is not a library: the drag is accepted and the
    // drop is not.
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    QVERIFY(dragIsAccepted(w.editor(), broken));
    QMimeData brokenData;
    brokenData.setUrls({QUrl::fromLocalFile(broken)});
    QDropEvent brokenDrop(QPointF(300, 200), Qt::CopyAction, &brokenData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.editor(), &brokenDrop);
    // Refused after the load fails; the message gives the cause, and the title still names the
    // file loaded before.
    QVERIFY(!brokenDrop.isAccepted());
    QVERIFY(w.messages()->isVisible());
    QCOMPARE(w.messages()->text(),
             QStringLiteral("File load error.\nIt is not a library file, or it is damaged."));
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Dropped Pad.QLB - ") + ProgramIdentity::kApplication);
}

void TestWindow::openFileRefusedWhileBusyOrModal()
{
    Window w;
    w.show();
    const QString path = m_environment.path() + QStringLiteral("/Handed.QLB");
    QVERIFY(LibraryFixtures::writeLibrary(path));

    // Refused during a transfer (state 2) and again under a modal dialog, with the title
    // unchanged; once neither holds, the same file opens.
    w.model->setIntCurrent(kCommunicationState, 2);
    QVERIFY(!w.window->openFile(path));
    w.model->setIntCurrent(kCommunicationState, 0);
    {
        // Destroyed at the end of this block, which ends the modal state before the next open.
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        QVERIFY(!w.window->openFile(path));
    }
    QCOMPARE(w.window->windowTitle(), ProgramIdentity::kApplication);
    QVERIFY(w.window->openFile(path));
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Handed.QLB - ") + ProgramIdentity::kApplication);
}

void TestWindow::handedOverFilesOpenInTurn()
{
    Window w;
    w.show();
    // The handler reaches the window through the target, and waitingFiles() counts the files it is
    // still holding back.
    WindowHandOverTarget target(w.window.get());
    HandOverHandler handler(&target);
    QStringList files;
    for (const char *name : {"First", "Second", "Third"}) {
        files << m_environment.path() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".QLB");
        QVERIFY(LibraryFixtures::writeLibrary(files.last()));
    }
    const QString broken = m_environment.path() + QStringLiteral("/Broken.QLB");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    // Records every title change, so the order in which files open can be compared.
    QSignalSpy titles(w.window.get(), &QWidget::windowTitleChanged);
    const auto titlesShown = [&titles] {
        QStringList shown;
        for (const QList<QVariant> &title : titles)
            shown << title.at(0).toString();
        return shown;
    };

    // Two second starts while the quit question is up: neither opens while it is, both do
    // once it is answered, in the order they came.
    w.model->setIntCurrent(kGeneralEditFlagForApp, 1);
    // Read inside the answer, while the question still holds its loop, to prove nothing opened
    // yet.
    QString titleWhileAsked;
    QTimer answerer;
    // Both hand-overs arrive while the quit question is modal. Cancel is pressed if the box has
    // one, and otherwise the box is rejected, so the loop ends either way.
    answerWhenAsked(&answerer, [&](QMessageBox *box) {
        handler.handle(handOverOf(files.at(0)));
        handler.handle(handOverOf(files.at(1)));
        titleWhileAsked = w.window->windowTitle();
        if (QPushButton *cancel = messageBoxButton(QStringLiteral("Cancel")))
            cancel->click();
        else
            box->reject();
    });
    // close() returns false because the question was cancelled.
    QVERIFY(!w.window->close());
    QCOMPARE(titleWhileAsked, ProgramIdentity::kApplication);
    // QTRY because the held files open only after the question's loop ends, perhaps over several
    // retries; the spy must show First then Second and nothing else.
    QTRY_COMPARE(titlesShown(),
                 (QStringList{titleOf(QStringLiteral("First.QLB")), titleOf(QStringLiteral("Second.QLB"))}));

    // The same while a transfer runs.
    titles.clear();
    // State 2 holds both files back, counted as two waiting.
    w.model->setIntCurrent(kCommunicationState, 2);
    handler.handle(handOverOf(files.at(2)));
    handler.handle(handOverOf(files.at(0)));
    QCOMPARE(handler.waitingFiles(), 2);
    w.model->setIntCurrent(kCommunicationState, 0);
    // Once idle, they open in the order they arrived: Third, then First.
    QTRY_COMPARE(titlesShown(),
                 (QStringList{titleOf(QStringLiteral("Third.QLB")), titleOf(QStringLiteral("First.QLB"))}));

    // A file that fails says so, and the next one waits until the user has seen why.
    titles.clear();
    w.model->setIntCurrent(kCommunicationState, 2);
    handler.handle(handOverOf(broken));
    handler.handle(handOverOf(files.at(1)));
    w.model->setIntCurrent(kCommunicationState, 0);
    QTRY_VERIFY(w.messages()->isVisible());
    QCOMPARE(w.messages()->text(),
             QStringLiteral("File load error.\nIt is not a library file, or it is damaged."));
    // Three retry periods: long enough for Second to have opened had the visible message not held
    // it back.
    QTest::qWait(3 * HandOverHandler::kRetryMs); // time for the next to open, which it must not yet
    QVERIFY(w.messages()->isVisible());
    // The title still names First from the previous step; the broken file did not change it.
    QCOMPARE(w.window->windowTitle(), titleOf(QStringLiteral("First.QLB")));
    w.messages()->dismiss();
    // Dismissing the message lets the next file open, and nothing is left waiting.
    QTRY_COMPARE(w.window->windowTitle(), titleOf(QStringLiteral("Second.QLB")));
    QCOMPARE(handler.waitingFiles(), 0);
}

void TestWindow::handOverBringsTheWindowBack()
{
    Window w;
    w.show();
    WindowHandOverTarget target(w.window.get());
    HandOverHandler handler(&target);
    // Maximized, then minimized while the quit question is up: a second start brings it
    // back, maximized as it was, for the user to see the question.
    w.window->setWindowState(Qt::WindowMaximized);
    // Minimizing a maximized window keeps the maximized flag in its state.
    w.window->setWindowState(w.window->windowState() | Qt::WindowMinimized);
    QVERIFY(w.window->isMinimized());
    w.model->setIntCurrent(kGeneralEditFlagForApp, 1);
    Qt::WindowStates whileAsked;
    QTimer answerer;
    answerWhenAsked(&answerer, [&](QMessageBox *box) {
        // An empty-path hand-over sent while the question is up; the state read right after must
        // be unminimized and still maximized.
        handler.handle(handOverOf(QString()));
        whileAsked = w.window->windowState();
        box->reject();
    });
    QVERIFY(!w.window->close());
    QVERIFY(!(whileAsked & Qt::WindowMinimized));
    QVERIFY(whileAsked & Qt::WindowMaximized);

    // Not maximized before: back as a normal window.
    w.window->setWindowState(Qt::WindowMinimized);
    // Minimized without maximized, a hand-over brings back a normal window.
    handler.handle(handOverOf(QString()));
    QVERIFY(!w.window->isMinimized());
    QVERIFY(!w.window->isMaximized());
}

void TestWindow::handedOverPathCauses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");
    const QString tooLong = QStringLiteral("Its path, or a name in it, is too long.");
    // Appends folder names of 200 characters until the encoded path exceeds 4096 bytes. For
    // example, from a 30-byte base, 20 segments reach 4050 bytes, still within the limit, and a
    // 21st makes 4251. The folders are never created.
    QString deep = m_environment.path();
    while (QFile::encodeName(deep).size() <= 4096)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    QTest::newRow("path over 4096 bytes") << deep + QStringLiteral("/Pad.QLB") << tooLong;
    // One name of 300 characters plus .QLB, 304 bytes in all, over 255 bytes for a single name.
    QTest::newRow("name over 255 bytes")
        << m_environment.path() + QLatin1Char('/') + QString(300, QLatin1Char('n')) + QStringLiteral(".QLB")
        << tooLong;
    QTest::newRow("missing") << m_environment.path() + QStringLiteral("/Nothing.QLB")
                             << QStringLiteral("The file does not exist.");
}

void TestWindow::handedOverPathCauses()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);
    Window w;
    w.show();
    // Opened directly; the cause follows File load error on a second line, and the title is left
    // as it was.
    QVERIFY(!w.window->openFile(path));
    QVERIFY(w.messages()->isVisible());
    QCOMPARE(w.messages()->text(), QStringLiteral("File load error.\n") + cause);
    QCOMPARE(w.window->windowTitle(), ProgramIdentity::kApplication);
}

void TestWindow::readersKeepThePerformance_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("kind");
    // Every unusual file kind against every way of opening a file: 3 readers by 10 kinds makes 30
    // rows.
    for (const char *reader : {"load page", "drop", "hand-over"}) {
        for (const char *kind : {"2 GB", "no entry", "only a name", "zero records", "flipped byte",
                                 "damaged performance", "folder", "FIFO", "looping link", "missing"}) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(reader), QLatin1String(kind))))
                << QString::fromLatin1(reader) << QString::fromLatin1(kind);
        }
    }
}

void TestWindow::readersKeepThePerformance()
{
    QFETCH(QString, reader);
    QFETCH(QString, kind);
    using namespace LibraryFixtures;
    // The folder is removed and made again for every row, since a FIFO, folder or link left by the
    // last row would stay under the same name.
    const QString folder = m_environment.filePath(QStringLiteral("crafted"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Crafted.QLB");
    // Writes the whole array and reports true only when the open succeeded and every byte went
    // out.
    const auto write = [&path](const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // A valid container of named records; most kinds below alter this one.
    QByteArray good = container(namedRecords("Crafted"));
    if (kind == QLatin1String("2 GB")) {
        QVERIFY(write(good));
        // Grown to 2 GiB (2 << 30 = 2147483648 bytes) by resize, without writing those bytes.
        QVERIFY(QFile::resize(path, qint64(2) << 30));
    } else if (kind == QLatin1String("no entry")) {
        // Four zero bytes written over offset 88 of the valid container.
        QVERIFY(write(good.replace(88, 4, QByteArray(4, '\0'))));
    } else if (kind == QLatin1String("only a name")) {
        // A container holding a single record, the performance name.
        QVERIFY(write(container(record(kPerformanceName, "Only A Name"))));
    } else if (kind == QLatin1String("zero records")) {
        // A container whose records are 4096 zero bytes.
        QVERIFY(write(container(QByteArray(4096, '\0'))));
    } else if (kind == QLatin1String("flipped byte")) {
        // Byte 20 of the valid container has its 0x20 bit flipped.
        good[20] = char(good.at(20) ^ 0x20);
        QVERIFY(write(good));
    } else if (kind == QLatin1String("damaged performance")) {
        // A whole container; one byte inside the performance's name block flipped.
        QByteArray performance = buildPerformance("Crafted", 2, 10);
        // The flip is made in the performance before it is wrapped, so the container around it is
        // whole.
        performance[20] = char(performance.at(20) ^ 0x01);
        QVERIFY(write(container(namedRecords("Crafted", 0x01000000, 0x01030000, "Nowhere", performance))));
    } else if (kind == QLatin1String("folder")) {
        // A directory stands where the file should be.
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("FIFO")) {
        // A named pipe; opening a FIFO for reading blocks until a writer opens it, so a reader
        // that opened it would hang the row.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("looping link")) {
        // Two symbolic links pointing at each other, so resolving either one loops.
        QVERIFY(QFile::link(folder + QStringLiteral("/Other.QLB"), path));
        QVERIFY(QFile::link(path, folder + QStringLiteral("/Other.QLB")));
    }

    Window w;
    w.show();
    // A performance named Current, marked as edited, and a title naming Current.QLB: the state
    // every row must find unchanged afterwards.
    LibraryFixtures::givePerformance(w.model.get(), "Current");
    w.model->setIntCurrent(kPerformanceDataEditFlag, 1);
    w.window->setWindowTitle(QStringLiteral("Current.QLB - ") + ProgramIdentity::kApplication);
    if (reader == QLatin1String("load page")) {
        w.tabs()->selectPage(3);
        FileView *page = w.tabs()->fileView();
        page->locationField()->setText(folder);
        page->nameField()->setText(QStringLiteral("Crafted.QLB"));
        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
    } else if (reader == QLatin1String("drop")) {
        QVERIFY(dragIsAccepted(w.editor(), path)); // by its name; the content decides on the drop
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent drop(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.editor(), &drop);
        QVERIFY(!drop.isAccepted());
    } else {
        // The hand-over reader goes through openFile, which must return false.
        QVERIFY(!w.window->openFile(path));
    }
    // Refused, said so, and everything as it was.
    QVERIFY(w.messages()->isVisible());
    // Depending on the kind, the message is a load error with its cause or File not found.
    QVERIFY2(w.messages()->text().startsWith(QLatin1String("File load error.")) ||
                 w.messages()->text() == QLatin1String("File not found."),
             qPrintable(w.messages()->text()));
    if (kind == QLatin1String("damaged performance"))
        QCOMPARE(w.messages()->text(), QStringLiteral("File load error.\nThe performance in it is damaged."));
    QCOMPARE(w.model->getStrCurrent(kPerformanceName), QStringLiteral("Current"));
    QCOMPARE(w.model->performanceDataEditFlag(), 1);
    QCOMPARE(w.window->windowTitle(), QStringLiteral("Current.QLB - ") + ProgramIdentity::kApplication);
    // Removed so the next row starts from nothing.
    QDir(folder).removeRecursively();
}

void TestWindow::paramIdAt()
{
    Window w;
    // A widget bound to kPerformanceName at 200,50 and a plain widget at 300,50, each 20 by 20,
    // placed on the editor.
    ProxyWidget *proxy = new ProxyWidget(w.editor());
    proxy->setGeometry(200, 50, 20, 20);
    proxy->attach(w.model.get(), kPerformanceName);
    QWidget *plain = new QWidget(w.editor());
    plain->setGeometry(300, 50, 20, 20);
    // found starts true so that a miss is seen to set it false.
    bool found = true;
    // The point inside the plain widget gives kInvalidParamId.
    QCOMPARE(w.editor()->getParamIdAt(305, 55, &found), kInvalidParamId);
    QVERIFY(!found);
    QCOMPARE(w.editor()->getParamIdAt(205, 55, &found), ParamId(kPerformanceName));
    QVERIFY(found);
    // Detached before the window and model are destroyed.
    proxy->detach();
}

void TestWindow::windowPositionRestored_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<QPoint>("expected");
    // The offscreen platform has one 800 by 600 screen.
    const QPoint corner = QGuiApplication::primaryScreen()->availableGeometry().topLeft();
    // A position inside the screen is kept as saved.
    QTest::newRow("on screen") << QVariant(QPoint(100, 80)) << QPoint(100, 80);
    // 5000 lies off every screen, so the window goes to the corner of the available area.
    QTest::newRow("on a screen that is gone") << QVariant(QPoint(5000, 300)) << corner;
    // Saved at 740,560, only 60 by 40 of the window is on the 800 by 600 screen, which is not
    // enough, so the corner is used; at 700,550, 100 by 50 shows and the position is kept.
    QTest::newRow("60 by 40 visible") << QVariant(QPoint(740, 560)) << corner;
    QTest::newRow("100 by 50 visible") << QVariant(QPoint(700, 550)) << QPoint(700, 550);
}

void TestWindow::windowPositionRestored()
{
    QFETCH(QVariant, saved);
    QFETCH(QPoint, expected);
    {
        // In a block so this QSettings is destroyed, and its values stored, before the window
        // reads them.
        QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
        settings.setValue(QStringLiteral("WindowPosition"), saved);
    }
    Window w;
    // Read when the window is built, before any show.
    QCOMPARE(w.window->pos(), expected);
}

void TestWindow::windowPositionSaved()
{
    {
        // The window is destroyed at the end of the block; its position is expected in the
        // settings after that.
        Window w;
        w.window->move(123, 45);
    }
    QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    QCOMPARE(settings.value(QStringLiteral("WindowPosition")).toPoint(), QPoint(123, 45));
    // Without a saved position the window stays where the system puts it.
    settings.remove(QStringLiteral("WindowPosition"));
    // Synced so the removal is stored before the next window reads the settings.
    settings.sync();
    Window fresh;
    QCOMPARE(fresh.window->pos(), QPoint(0, 0));
}

void TestWindow::closeWithoutUnsavedData()
{
    Window w;
    w.show();
    // With the edit flag at 0, close() returns true without asking anything.
    QCOMPARE(w.model->getIntCurrent(kGeneralEditFlagForApp), 0);
    QVERIFY(w.window->close());
    QVERIFY(!w.window->isVisible());
}

void TestWindow::closeWithUnsavedDataAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
    QTest::newRow("Quit") << QStringLiteral("Quit") << true;
    // An empty answer means the box is rejected, as closing it does.
    QTest::newRow("box closed") << QString() << false;
}

void TestWindow::closeWithUnsavedDataAsks()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    Window w;
    w.show();
    w.model->setIntCurrent(kGeneralEditFlagForApp, 1);

    // Checked once the question is answered: a check failing inside its loop would leave it
    // open.
    bool asked = false;
    // Filled in inside the answer and compared only after close() returns.
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool cancelIsDefault = false;
    int buttons = 0;
    QTimer answerer;
    answerWhenAsked(&answerer, [&](QMessageBox *box) {
        asked = true;
        text = box->text();
        icon = box->icon();
        cancelIsDefault = box->defaultButton() == messageBoxButton(QStringLiteral("Cancel"));
        buttons = box->buttons().size();
        QPushButton *button = answer.isEmpty() ? nullptr : messageBoxButton(answer);
        if (button)
            button->click();
        else
            box->reject();
    });
    // close() blocks in the question's loop until the answer runs.
    QCOMPARE(w.window->close(), closes);
    QVERIFY(asked);
    QCOMPARE(text, QStringLiteral("Are you sure you want to quit this app?\nUnsaved data will be lost."));
    QCOMPARE(icon, QMessageBox::Warning);
    // Cancel is the default button, so Return keeps the window.
    QVERIFY(cancelIsDefault);
    QCOMPARE(buttons, 2);
    QCOMPARE(w.window->isVisible(), !closes);
}

namespace {

// The names of the widgets the focus visits, pressing Tab from where it is, once around.
QStringList tabCycle(QWidget *start, int most = 40)
{
    QStringList names;
    // most caps the number of presses, so a cycle that never comes back to its first name still
    // ends.
    for (int i = 0; i < most; ++i) {
        QWidget *focus = QApplication::focusWidget();
        // The in-place editor a field opens when Tab reaches it stands for the field.
        const NativeTextEdit *editor = qobject_cast<NativeTextEdit *>(focus);
        // An in-place editor with an owner is named by its owner's accessible interface.
        QAccessibleInterface *face =
            QAccessible::queryAccessibleInterface(editor && editor->owner() ? editor->owner() : focus);
        const QString name = face ? face->text(QAccessible::Name) : QString();
        // Around once: back at the first name (an in-place editor has none).
        if (!names.isEmpty() && name == names.first())
            break;
        // Widgets without a name are passed over but not recorded.
        if (!name.isEmpty())
            names << name;
        // Tab goes to the focus widget, or to start when nothing has the focus.
        QTest::keyClick(focus ? focus : start, Qt::Key_Tab);
    }
    return names;
}

} // namespace

void TestWindow::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("situation"); // idle, busy, message
    QTest::addColumn<int>("startTab");
    QTest::addColumn<int>("tab"); // the tab shown after
    const int alt = Qt::AltModifier, ctrl = Qt::ControlModifier;
    // Alt+1 to Alt+5 select tabs 0 to 4, starting from Recall.
    for (int i = 0; i < 5; ++i)
        QTest::addRow("Alt+%d", i + 1) << int(Qt::Key_1 + i) << alt << QStringLiteral("idle") << 0 << i;
    QTest::newRow("Ctrl+PageDown") << int(Qt::Key_PageDown) << ctrl << QStringLiteral("idle") << 0 << 1;
    // Ctrl+PageDown from the last tab wraps to 0, and Ctrl+PageUp from 0 wraps to 4.
    QTest::newRow("Ctrl+PageDown wraps") << int(Qt::Key_PageDown) << ctrl << QStringLiteral("idle") << 4 << 0;
    QTest::newRow("Ctrl+PageUp wraps") << int(Qt::Key_PageUp) << ctrl << QStringLiteral("idle") << 0 << 4;
    QTest::newRow("Ctrl+O: Load") << int(Qt::Key_O) << ctrl << QStringLiteral("idle") << 0 << 3;
    // Ctrl+S from Setup goes to Save, tab 4.
    QTest::newRow("Ctrl+S: Save") << int(Qt::Key_S) << ctrl << QStringLiteral("idle") << 2 << 4;
    // Exactly when a click on the tab would be refused.
    QTest::newRow("Alt+3 while busy") << int(Qt::Key_3) << alt << QStringLiteral("busy") << 0 << 0;
    // While busy or with a message up, the tab stays the start tab.
    QTest::newRow("Ctrl+S while busy") << int(Qt::Key_S) << ctrl << QStringLiteral("busy") << 0 << 0;
    QTest::newRow("Ctrl+PageDown with a message up")
        << int(Qt::Key_PageDown) << ctrl << QStringLiteral("message") << 0 << 0;
}

void TestWindow::shortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, situation);
    QFETCH(int, startTab);
    QFETCH(int, tab);
    Window w;
    w.show();
    w.tabs()->selectPage(startTab);
    if (situation == QLatin1String("busy"))
        w.model->setIntCurrent(kCommunicationState, 2);
    else if (situation == QLatin1String("message"))
        w.messages()->showMessage(MessageView::Error, QStringLiteral("x"), QString(), QStringLiteral("OK"));
    // Keys go to the focus widget, or to the window when nothing has the focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.tabs()->currentTab(), tab);
    if (tab == 3 || tab == 4)
        QCOMPARE(w.tabs()->fileView()->mode(), tab == 3 ? FileView::LoadMode : FileView::SaveMode);
    // Reset so the window is idle as it is destroyed.
    w.model->setIntCurrent(kCommunicationState, 0);
}

void TestWindow::closeByKeysAsksFirst_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W);
}

void TestWindow::closeByKeysAsksFirst()
{
    QFETCH(int, key);
    Window w;
    w.show();
    // Something unsaved: the quit question comes first, and Cancel keeps the window.
    w.model->setIntCurrent(kGeneralEditFlagForApp, 1);
    // asked becomes true only if the question had a Cancel button, which is then pressed.
    bool asked = false;
    QTimer answerer;
    answerWhenAsked(&answerer, [&asked](QMessageBox *box) {
        QPushButton *cancel = messageBoxButton(QStringLiteral("Cancel"));
        asked = cancel != nullptr;
        if (cancel)
            cancel->click();
        else
            box->reject();
    });
    QTest::keyClick(w.window.get(), Qt::Key(key), Qt::ControlModifier);
    QVERIFY(asked);
    QVERIFY(w.window->isVisible());
    // Nothing unsaved: the keys close the window as its close button does.
    w.model->setIntCurrent(kGeneralEditFlagForApp, 0);
    // Shortcuts reach only the active window, so the window is activated again after the question
    // box.
    QApplication::setActiveWindow(w.window.get());
    QTest::keyClick(w.window.get(), Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!w.window->isVisible());
}

void TestWindow::focusOrderPerPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");
    const QStringList tabs{QStringLiteral("Recall"), QStringLiteral("Song Import"), QStringLiteral("Setup"),
                           QStringLiteral("Load"), QStringLiteral("Save")};
    // In reading order: the page, then the tabs; the send and receive buttons wait for an
    // instrument (disabled), so the page starts with the switch.
    QTest::newRow("Recall") << 0 << QStringList{QStringLiteral("Auto Sync")} + tabs;
    // Offline, the Song Import page offers only its list to the keyboard.
    QTest::newRow("Song Import") << 1
                                 << QStringList{QStringLiteral("Songs")} + tabs; // offline: the list only
    QTest::newRow("Setup") << 2 << QStringList{QStringLiteral("Instrument")} + tabs;
    // The Load page cycles through the name field, the location, the action button and the folder
    // list, then the tabs.
    QTest::newRow("Load") << 3
                          << QStringList{QStringLiteral("File Name"), QStringLiteral("Location"),
                                         QStringLiteral("Load"), QStringLiteral("Folders")} +
                                 tabs;
}

void TestWindow::focusOrderPerPage()
{
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    Window w;
    w.show();
    w.tabs()->selectPage(tab);
    w.tabs()->prepareHiddenPages();
    // From the page's first control, once around.
    QWidget *first = nullptr;
    // The first name in the row names the control the cycle starts from.
    const QString firstName = order.first();
    // Keeps the last visible widget in findChildren order whose accessible name matches and which
    // takes Tab focus.
    for (QWidget *widget : w.window->findChildren<QWidget *>()) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        if (widget->isVisible() && face && face->text(QAccessible::Name) == firstName &&
            widget->focusPolicy() & Qt::TabFocus)
            first = widget;
    }
    QVERIFY2(first, qPrintable(firstName));
    first->setFocus(Qt::TabFocusReason);
    const QStringList cycle = tabCycle(first);
    // The cycle must match in full: the same names in the same order, with nothing extra.
    QCOMPARE(cycle, order);
}

void TestWindow::focusRingOnlyAfterAKey()
{
    Window w;
    w.show();
    FocusRing::reset();
    MainTabButton *setup = w.tabs()->tabButton(2);
    const auto ringShown = [setup] {
        // The ring runs along the button's edge, in the accent.
        const QImage image = WidgetPixels::painted(setup);
        // Column 1 at mid-height holds the accent (237,147,154) only when the ring is drawn.
        return image.pixelColor(1, image.height() / 2) == QColor(237, 147, 154);
    };
    // The mouse: the tab is shown, and nothing marks the focus.
    QTest::mouseClick(setup, Qt::LeftButton);
    // After a mouse click the tab is shown, and no ring is drawn.
    QVERIFY(!ringShown());
    // A key moves the focus there: now the ring shows.
    w.tabs()->tabButton(1)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.tabs()->tabButton(1), Qt::Key_Tab);
    // Tab from Song Import moves the keyboard to Setup, and now the ring is drawn.
    QCOMPARE(QApplication::focusWidget(), setup);
    QVERIFY(ringShown());
    // The mouse again: gone.
    QTest::mouseClick(w.tabs()->tabButton(0), Qt::LeftButton);
    // After a mouse click elsewhere, giving the focus back without a key leaves the ring off.
    setup->setFocus(Qt::OtherFocusReason);
    QVERIFY(!ringShown());
}

void TestWindow::messageByKeyboard()
{
    Window w;
    w.show();
    MessageView *view = w.messages();
    QSignalSpy answers(view, &MessageView::dialogDismissed);
    // A question: the safe answer has the focus, Tab reaches the other and no further.
    view->showMessage(MessageView::Question, QStringLiteral("q"), QStringLiteral("Overwrite"),
                      QStringLiteral("Cancel"));
    // Index 0 is the close (Cancel) button and index 1 the confirm (Overwrite) button.
    QList<DaisyButton *> buttons = view->findChildren<DaisyButton *>();
    // Cancel has the focus first; Tab moves to Overwrite and wraps back, staying inside the panel.
    QCOMPARE(QApplication::focusWidget(), buttons.at(0));
    QTest::keyClick(buttons.at(0), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), buttons.at(1));
    QTest::keyClick(buttons.at(1), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), buttons.at(0));
    // Return presses the focused button.
    QTest::keyClick(buttons.at(0), Qt::Key_Tab);
    // Return on Overwrite answers Confirmed; QTRY allows for the press being delivered later.
    QTest::keyClick(buttons.at(1), Qt::Key_Return);
    QTRY_COMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).value<MessageView::Result>(), MessageView::Confirmed);
    // Escape closes, as a click outside the panel does.
    view->showMessage(MessageView::Error, QStringLiteral("x"), QString(), QStringLiteral("OK"));
    // Escape on an error answers Dismissed at once and hides the overlay.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(answers.count(), 2);
    QCOMPARE(answers.at(1).at(0).value<MessageView::Result>(), MessageView::Dismissed);
    QVERIFY(!view->isVisible());
}

void TestWindow::busyKeepsTheKeys()
{
    Window w;
    w.show();
    MainTabButton *setup = w.tabs()->tabButton(2);
    setup->setFocus(Qt::TabFocusReason);
    w.model->setIntCurrent(kCommunicationState, 2);
    // The overlay has the keys: Space on what had the focus does nothing, Tab goes nowhere.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.editor()->busyOverlay()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Space and Tab changed nothing: the tab is still Recall and the overlay keeps the focus.
    QCOMPARE(w.tabs()->currentTab(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.editor()->busyOverlay()));
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(w.window.get());
    // The window's accessible state reports busy while the overlay is up.
    QVERIFY(frame->state().busy);
    // Nor can a screen reader press what lies under the overlay.
    QAccessibleActionInterface *press = QAccessible::queryAccessibleInterface(setup)->actionInterface();
    // The press action is withdrawn while busy, and calling it anyway does nothing.
    QVERIFY(!press->actionNames().contains(QAccessibleActionInterface::pressAction()));
    press->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(200); // an animated click would have landed by now
    QCOMPARE(w.tabs()->currentTab(), 0);
    w.model->setIntCurrent(kCommunicationState, 0);
    // Going idle gives the focus back to the setup tab and clears busy.
    QCOMPARE(QApplication::focusWidget(), setup);
    QVERIFY(!frame->state().busy);
    QVERIFY(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
    press->doAction(QAccessibleActionInterface::pressAction());
    // The press action returns, and using it shows Setup, perhaps a little later.
    QTRY_COMPARE(w.tabs()->currentTab(), 2);
}

void TestWindow::accessibleWidgets_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("states"); // checked, selected, unavailable, editable...
    // The row tag is the tab and the name, for example 0 Recall.
    const auto row = [](int tab, const char *name, QAccessible::Role role, const char *states = "") {
        QTest::addRow("%d %s", tab, name)
            << tab << QString::fromUtf8(name) << int(role) << QString::fromLatin1(states);
    };
    row(0, "Recall", QAccessible::PageTab, "selected");
    row(0, "Song Import", QAccessible::PageTab, "");
    row(0, "Offline", QAccessible::StatusBar);
    row(0, "Send to instrument", QAccessible::PushButton, "unavailable");
    row(0, "Receive from instrument", QAccessible::PushButton, "unavailable");
    // Auto Sync reads checked because accessibleWidgets turns kAutomaticSendReceive on first.
    row(0, "Auto Sync", QAccessible::CheckBox, "checked");
    row(0, ProgramIdentity::kApplication.toUtf8().constData(), QAccessible::Window);
    row(1, "Songs", QAccessible::List);
    row(1, "Update Song List", QAccessible::PushButton, "unavailable");
    row(1, "Name \u2193", QAccessible::RadioButton, "checked unavailable");
    row(1, "Date", QAccessible::RadioButton, "unavailable");
    row(1, "Scroll left", QAccessible::PushButton, "unavailable");
    row(2, "Instrument", QAccessible::ComboBox);
    row(3, "File Name", QAccessible::EditableText, "editable");
    row(3, "Location", QAccessible::EditableText, "editable");
    row(3, "Load", QAccessible::PushButton);
}

void TestWindow::accessibleWidgets()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, states);
    Window w;
    w.show();
    // Turned on here, after init() stored 0 in AutomaticSendReceiveState, so the switch reads
    // checked.
    w.model->setIntCurrent(kAutomaticSendReceive, 1);
    w.tabs()->selectPage(tab);
    QList<QWidget *> widgets = w.window->findChildren<QWidget *>();
    // The window itself is searched too, for the Window role row.
    widgets.prepend(w.window.get());
    QAccessibleInterface *found = nullptr;
    for (QWidget *widget : widgets) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        // Keeps the last visible widget in the list whose name and role both match.
        if (face && widget->isVisible() && face->text(QAccessible::Name) == name && face->role() == role)
            found = face;
    }
    QVERIFY2(found, qPrintable(name));
    const QAccessible::State state = found->state();
    // Each of checked, selected and unavailable must be on exactly when its word is in the states
    // text, so a missing word requires the state off.
    QCOMPARE(bool(state.checked), states.contains(QLatin1String("checked")));
    QCOMPARE(bool(state.selected), states.contains(QLatin1String("selected")));
    QCOMPARE(bool(state.disabled), states.contains(QLatin1String("unavailable")));
    if (states.contains(QLatin1String("editable"))) {
        QVERIFY(state.editable);
        QVERIFY(!state.readOnly);
    }
    // Buttons, tabs and check boxes must offer at least one action unless they are disabled.
    if (role == QAccessible::PushButton || role == QAccessible::PageTab || role == QAccessible::CheckBox)
        QVERIFY(found->actionInterface() &&
                (state.disabled || !found->actionInterface()->actionNames().isEmpty()));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
