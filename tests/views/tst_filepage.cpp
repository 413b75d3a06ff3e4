/*
 * Drives the editor's file page through a real window. Rig builds a model without an instrument,
 * or with a virtual one, and an editor inside a 640 x 480 window, and has helpers that type into a
 * name field or fill both fields and press the action button. init clears the stored settings and
 * gives each case a fresh folder, stored as the working folder, so every Rig starts there. Tests
 * then check what appears on disk, the message panel's text, the window title, the file tree's
 * rows, expansion and scrolling, and the native line editor laid over a name field while it is
 * edited. Tab 3 is the load page and tab 4 the save page.
 */
#include "app/ImageResources.h"
#include "app/MainTabView.h"
#include "app/ModelEditor.h"
#include "desktop/ProgramIdentity.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/ModelMemAPI.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LibraryFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "usb/IUsbBulkDriver.h"
#include "views/DaisyButton.h"
#include "views/FileNameLineEdit.h"
#include "views/FileSystemModel.h"
#include "views/FileTreeView.h"
#include "views/FileView.h"
#include "views/MessageView.h"
#include "views/TextLabel.h"
#include "views/nativeedit/InputTextSupport.h"
#include "views/nativeedit/NativeEdit.h"
#include "views/nativeedit/NativeTextEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Upper bound for QTRY waits on the tree's background listing and on the instrument connection.
constexpr int kWaitMs = 10000;

// A missing or unreadable file reads as an empty array, so such a path never equals non-empty
// expected content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened for writing and every byte went out; writes "text" when no bytes
// are given.
bool writeFile(const QString &path, const QByteArray &bytes = QByteArray("text"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The window's editor without an instrument, on the file page.
struct Rig
{
    // Declared before window, so it is destroyed after it: the editor, a child of window, goes
    // first, while the model it was given still exists.
    std::unique_ptr<ModelMemAPI> model;
    std::unique_ptr<QWidget> window;
    // Owned by window through setParent, not by Rig.
    ModelEditor *editor = nullptr;

    // With no driver, the model runs without an instrument.
    explicit Rig(std::unique_ptr<IUsbBulkDriver> driver = nullptr)
    {
        model = std::make_unique<ModelMemAPI>(std::move(driver));
        model->completeRegistration();
        // Something to save, as after a receive.
        LibraryFixtures::givePerformance(model.get());
        window = std::make_unique<QWidget>();
        window->setWindowTitle(ProgramIdentity::kApplication);
        window->resize(640, 480);
        editor = new ModelEditor(nullptr, model.get());
        editor->setParent(window.get());
        window->show();
        // Makes the window active so that focus checks, such as the name field taking focus on the
        // save page, see real focus.
        QApplication::setActiveWindow(window.get());
    }
    // Each accessor looks its widget up again through the editor instead of caching it, so a
    // rebuilt part is still found.
    MainTabView *tabs() const { return editor->tabView(); }
    FileView *page() const { return tabs()->fileView(); }
    MessageView *messages() const { return editor->messageView(); }
    FileTreeView *tree() const { return page()->treeView(); }
    // Types into a field as a user does: press, the editor opens, type, Enter.
    void type(FileNameLineEdit *field, const QString &text)
    {
        // The press at (20, 16) lands inside the field and opens its editor; nativeEdit returns
        // that editor. If it is null, QVERIFY records the failure and leaves this helper, not the
        // calling test.
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
        QLineEdit *editor = field->nativeEdit();
        QVERIFY(editor);
        // selectAll and then insert replace whatever the editor held instead of appending to it.
        editor->selectAll();
        editor->insert(text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Fills both fields with setText, bypassing the editor, then presses the action button; the
    // tab selected first decides whether it loads or saves.
    void act(int tab, const QString &folder, const QString &name)
    {
        tabs()->selectPage(tab);
        page()->locationField()->setText(folder);
        page()->nameField()->setText(name);
        QTest::mouseClick(page()->actionButton(), Qt::LeftButton);
    }
};

} // namespace

class TestFilePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void pageLayout();
    void saveRules_data();
    void saveRules();
    void loadMissingFile();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void overwriteQuestionFitsALongName();
    void loadAndSaveUpdateFieldsAndTitle();
    void storedSpellingIsShown();
    void failedSaveKeepsTheOldFile();
    void failedLoadIsReported();
    void saveWithoutPerformanceSaysSo();
    void nameTakenByAFolder();
    void danglingLinkIsNotSavedThrough();
    void failedFetchSaysWhyAndKeepsTheFile();
    void undecodableNameSaysWhy();
    void controlCharactersInTheTitle();
    void unlistableFolderKeepsThePath();
    void tildeAndRelativeLocations();
    void startingFolder_data();
    void startingFolder();

    void startingFolderInView();
    void treeShowsLibrariesAndUsefulLinks();
    void datesShowWhole();
    void returnTogglesAFolder();
    void rightDoubleClickDoesNothing();
    void rebuildKeepsTheView_data();
    void rebuildKeepsTheView();
    void selectingInACollapsedFolder();
    void drivePollRebuildsTheTree_data();
    void drivePollRebuildsTheTree();

    void editorOpensOnce();
    void escapeRestoresEnterKeeps();
    void pressElsewhereCommitsFirst();
    void textIsLimitedTo260();
    void inputMethodTextArrives();
    void compositionIsCommittedBeforeReading();
    void editorFollowsItsOwner();
    void loadFromOutsideEndsTheEdit();

private:
    // Set up once in initTestCase and used by every case to place its folders.
    TestEnvironment m_environment;
    // The current case's own empty folder, created in init and stored as the working folder.
    QString m_folder;
};

void TestFilePage::initTestCase()
{
    QVERIFY(m_environment.setUp());
    // Registered with the meta-type system, which Qt needs before a type can travel in queued
    // signals or signal spies.
    qRegisterMetaType<MessageView::Result>();
    ImageResources::registerImages();
}

void TestFilePage::cleanupTestCase()
{
    ImageResources::unregisterImages();
}

void TestFilePage::init()
{
    QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    // Cleared before every case, data rows included, so nothing stored by an earlier case reaches
    // this one.
    settings.clear();
    // No instrument: loads and saves never wait for one.
    settings.setValue(QStringLiteral("AutomaticSendReceiveState"), 0);
    // Counts cases across the whole run, so each gets its own case1, case2 and so on, and no files
    // from an earlier case show up.
    static int n = 0;
    m_folder = m_environment.filePath(QStringLiteral("case%1").arg(++n));
    QVERIFY(QDir().mkpath(m_folder));
    settings.setValue(QStringLiteral("WorkingDirectory"), m_folder);
}

void TestFilePage::pageLayout()
{
    Rig rig;
    FileView *page = rig.page();
    // The page takes the window's width. With 10-pixel margins the fields run from x 101 to 506,
    // the button from 516 to 630, 10 short of 640, and the tree from 10 to 630.
    QCOMPARE(page->geometry(), QRect(0, 0, 640, 374));
    QCOMPARE(page->nameField()->geometry(), QRect(101, 10, 405, 32));
    QCOMPARE(page->locationField()->geometry(), QRect(101, 46, 405, 32));
    QCOMPARE(page->actionButton()->geometry(), QRect(516, 10, 114, 68));
    QCOMPARE(page->treeView()->geometry(), QRect(10, 84, 620, 278));
    // The page starts on load, where the name field cannot be typed into.
    QVERIFY(page->nameField()->isReadOnly());
    QCOMPARE(page->locationField()->text(), m_folder);
    QCOMPARE(page->actionButton()->text(), QStringLiteral("Load"));
    rig.tabs()->selectPage(4);
    QCOMPARE(page->actionButton()->text(), QStringLiteral("Save"));
    // Switching to the save page also moves focus to the name field.
    QCOMPARE(QApplication::focusWidget(), page->nameField());
}

void TestFilePage::saveRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // empty: nothing is written
    QTest::addColumn<QString>("message");

    // A name without the .QLB suffix gets it appended, even after another suffix; a lower-case
    // suffix counts and is kept as typed.
    QTest::newRow("no suffix") << QStringLiteral("Pad") << QStringLiteral("Pad.QLB") << QString();
    QTest::newRow("another suffix") << QStringLiteral("Pad.txt") << QStringLiteral("Pad.txt.QLB")
                                    << QString();
    QTest::newRow("lower-case suffix kept")
        << QStringLiteral("Pad.qlb") << QStringLiteral("Pad.qlb") << QString();
    // Rejected with the same message: a blank name, a hidden name, a colon, a yen sign, an empty
    // name and a name that climbs out of the folder.
    QTest::newRow("spaces and a full stop")
        << QStringLiteral("   .") << QString() << QStringLiteral("Invalid file name.");
    QTest::newRow("leading full stop")
        << QStringLiteral(".hidden") << QString() << QStringLiteral("Invalid file name.");
    QTest::newRow("colon") << QStringLiteral("a:b") << QString() << QStringLiteral("Invalid file name.");
    QTest::newRow("yen sign") << QStringLiteral("a\u00A5b") << QString()
                              << QStringLiteral("Invalid file name.");
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("Invalid file name.");
    QTest::newRow("into another folder")
        << QStringLiteral("../Pad") << QString() << QStringLiteral("Invalid file name.");
    // In UTF-8 each of these 90 characters takes 3 bytes, 270 in all, more than the 248 of the
    // longest accepted name, which is 244 letters plus .QLB.
    QTest::newRow("too long for the file system")
        << QString(90, QChar(0x30DC)) << QString() << QStringLiteral("Invalid file name.");
    QTest::newRow("longest that fits")
        << QString(244, QLatin1Char('a')) << QString(244, QLatin1Char('a')) + QStringLiteral(".QLB")
        << QString();
}

void TestFilePage::saveRules()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, message);
    // A file of the same name one folder up: never the subject of an overwrite question.
    QVERIFY(writeFile(QFileInfo(m_folder).absolutePath() + QStringLiteral("/Pad.QLB")));
    Rig rig;
    rig.act(4, m_folder, name);
    const QStringList files = QDir(m_folder).entryList(QDir::Files);
    if (written.isEmpty()) {
        QVERIFY(files.isEmpty());
        // A rejected name shows the panel and writes nothing into the case folder.
        QVERIFY(rig.messages()->isVisible());
        QCOMPARE(rig.messages()->text(), message);
    } else {
        QCOMPARE(files, QStringList{written});
        QVERIFY(!rig.messages()->isVisible());
        // A successful save puts the written file name in the title, before the application name.
        QCOMPARE(rig.window->windowTitle(), written + QStringLiteral(" - ") + ProgramIdentity::kApplication);
    }
}

void TestFilePage::loadMissingFile()
{
    Rig rig;
    // A missing file, then a missing folder while loading: both give File not found, and dismiss
    // clears the panel between attempts.
    rig.act(3, m_folder, QStringLiteral("Nothing.QLB"));
    QCOMPARE(rig.messages()->text(), QStringLiteral("File not found."));
    rig.messages()->dismiss();
    rig.act(3, m_folder + QStringLiteral("/missing"), QStringLiteral("Nothing.QLB"));
    QCOMPARE(rig.messages()->text(), QStringLiteral("File not found."));
    rig.messages()->dismiss();
    // Saving into a folder that isn't there.
    rig.act(4, m_folder + QStringLiteral("/missing"), QStringLiteral("Pad"));
    QCOMPARE(rig.messages()->text(), QStringLiteral("Folder not found."));
}

void TestFilePage::overwriteQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
    QTest::newRow("Overwrite") << QStringLiteral("Overwrite") << true;
    // A press on the question widget away from its buttons is expected to close it the way Cancel
    // does.
    QTest::newRow("press outside the panel") << QStringLiteral("outside") << false;
}

void TestFilePage::overwriteQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, overwritten);
    const QString path = m_folder + QStringLiteral("/Lead.QLB");
    const QByteArray old("not the performance");
    QVERIFY(writeFile(path, old));
    Rig rig;
    rig.act(4, m_folder, QStringLiteral("Lead"));
    MessageView *question = rig.messages();
    QVERIFY(question->isVisible());
    // The question names the file with the suffix added, even though Lead was typed without it.
    QCOMPARE(question->text(), QStringLiteral("\"Lead.QLB\" will be overwritten."));
    QList<DaisyButton *> buttons = question->findChildren<DaisyButton *>();
    // Press and release at (20, 20) in the question widget, away from its buttons.
    if (answer == QStringLiteral("outside")) {
        QTest::mousePress(question, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseRelease(question, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    } else {
        // Clicks the button whose label matches the answer.
        for (DaisyButton *button : buttons)
            if (button->text() == answer)
                QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(!question->isVisible());
    // The old bytes must remain exactly when the answer was not Overwrite.
    QCOMPARE(readAll(path) == old, !overwritten);
    QCOMPARE(rig.window->windowTitle(), overwritten
                                            ? QStringLiteral("Lead.QLB - ") + ProgramIdentity::kApplication
                                            : ProgramIdentity::kApplication);
    // The answer is not heard again by a later message.
    question->showMessage(MessageView::Error, QStringLiteral("x"), QString(), QStringLiteral("OK"));
    question->dismiss();
    // Checked again once the unrelated message has been dismissed.
    QCOMPARE(readAll(path) == old, !overwritten);
}

void TestFilePage::overwriteQuestionFitsALongName()
{
    // No space to wrap at: the name loses its middle, stays inside the panel, and a screen
    // reader still hears it whole.
    const QString name = QStringLiteral("Lead") + QString(192, QLatin1Char('w')) + QStringLiteral("Tail");
    // Lead, 192 letters w and Tail make a 200-character name with no space to wrap at.
    const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".QLB");
    QVERIFY(writeFile(path, "earlier"));
    Rig rig;
    rig.act(4, m_folder, name);
    MessageView *question = rig.messages();
    QVERIFY(question->isVisible());
    const QString whole = QStringLiteral("\"%1.QLB\" will be overwritten.").arg(name);
    const QString shown = question->text();
    QVERIFY(shown.startsWith(QLatin1String("\"Lead")));
    QVERIFY(shown.endsWith(QLatin1String("Tail.QLB\" will be overwritten.")));
    // U+2026 is the ellipsis that stands in for the cut middle.
    QVERIFY(shown.contains(QChar(0x2026)));
    const TextLabel *label = question->findChild<TextLabel *>();
    QVERIFY(label);
    const QFontMetrics metrics(label->font());
    // Each space-separated word of the shown text must be no wider than the label's contents, so
    // no word runs past the panel.
    for (const QString &word : shown.split(QLatin1Char(' ')))
        QVERIFY2(metrics.horizontalAdvance(word) <= label->contentsRect().width(), qPrintable(word));
    QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(question);
    // The accessible description holds the full text, uncut.
    QCOMPARE(alert->text(QAccessible::Description), whole);
    // A message that fits carries no description of an earlier one.
    question->dismiss();
    question->showMessage(MessageView::Error, QStringLiteral("Short."), QString(), QStringLiteral("OK"));
    QCOMPARE(alert->text(QAccessible::Description), QString());
    question->dismiss();
}

void TestFilePage::loadAndSaveUpdateFieldsAndTitle()
{
    // Saving into a subfolder moves the working folder there: the fields, the stored setting, the
    // title and the tree's current item all follow.
    const QString sub = m_folder + QStringLiteral("/Voices");
    QVERIFY(QDir().mkpath(sub));
    Rig rig;
    rig.act(4, sub, QStringLiteral("Warm"));
    const QString saved = sub + QStringLiteral("/Warm.QLB");
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(rig.page()->nameField()->text(), QStringLiteral("Warm.QLB"));
    QCOMPARE(rig.page()->locationField()->text(), sub);
    QCOMPARE(rig.model->settingValue(QStringLiteral("WorkingDirectory")).toString(), sub);
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Warm.QLB - ") + ProgramIdentity::kApplication);
    QTRY_COMPARE_WITH_TIMEOUT(rig.tree()->currentPath(), saved, kWaitMs);

    // Loading from elsewhere, through the tab view as a drop or hand-over does.
    rig.model->setSettingValue(QStringLiteral("WorkingDirectory"), m_folder);
    // The setting and the title are put back first, so the checks below see them set by the load
    // and not left over from the save.
    rig.window->setWindowTitle(ProgramIdentity::kApplication);
    QVERIFY(rig.tabs()->openFile(saved));
    QCOMPARE(rig.page()->nameField()->text(), QStringLiteral("Warm.QLB"));
    QCOMPARE(rig.page()->locationField()->text(), sub);
    QCOMPARE(rig.model->settingValue(QStringLiteral("WorkingDirectory")).toString(), sub);
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Warm.QLB - ") + ProgramIdentity::kApplication);
}

void TestFilePage::storedSpellingIsShown()
{
    // Names stored as "MixedCase.QLB" in a folder "Bank" are shown so, however typed.
    const QString bank = m_folder + QStringLiteral("/Bank");
    QVERIFY(QDir().mkpath(bank));
    QVERIFY(LibraryFixtures::writeLibrary(bank + QStringLiteral("/MixedCase.QLB")));
    // onDiskSpelling is expected to return the path as stored; a missing path and the root come
    // back unchanged.
    QCOMPARE(FileView::onDiskSpelling(bank + QStringLiteral("/MixedCase.QLB")),
             bank + QStringLiteral("/MixedCase.QLB"));
    QCOMPARE(FileView::onDiskSpelling(bank + QStringLiteral("/missing.QLB")),
             bank + QStringLiteral("/missing.QLB"));
    QCOMPARE(FileView::onDiskSpelling(QStringLiteral("/")), QStringLiteral("/"));
    // Two spellings differing only in case: the name as passed.
    QVERIFY(writeFile(bank + QStringLiteral("/twin.QLB")));
    QVERIFY(writeFile(bank + QStringLiteral("/TWIN.QLB")));
    QCOMPARE(FileView::onDiskSpelling(bank + QStringLiteral("/twin.QLB")),
             bank + QStringLiteral("/twin.QLB"));
}

void TestFilePage::failedSaveKeepsTheOldFile()
{
    const QString path = m_folder + QStringLiteral("/Keep.QLB");
    const QByteArray old("the old file");
    QVERIFY(writeFile(path, old));
    Rig rig;
    {
        FileSizeLimit full(16); // the disk is full
        // Saving over the existing Keep.QLB raises the overwrite question first.
        rig.act(4, m_folder, QStringLiteral("Keep"));
        QTest::mouseClick(rig.messages()->findChildren<DaisyButton *>().at(1), Qt::LeftButton); // Overwrite
    }
    QVERIFY(rig.messages()->isVisible());
    // The Part's message, and the system's cause on the line below it.
    const QStringList lines = rig.messages()->text().split(QLatin1Char('\n'));
    // The message has exactly two lines, and the second must not be blank.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("File save error."));
    QVERIFY(!lines.at(1).isEmpty());
    // The old bytes survive, and no second file is left behind in the folder.
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{QStringLiteral("Keep.QLB")});
    QCOMPARE(rig.window->windowTitle(), ProgramIdentity::kApplication);
}

void TestFilePage::failedLoadIsReported()
{
    const QString path = m_folder + QStringLiteral("/Broken.QLB");
    // Bytes that do not make a valid library must give the two-line load error and leave the title
    // alone.
    QVERIFY(writeFile(path, "KORVEL-QBNK but nothing more"));
    Rig rig;
    rig.act(3, m_folder, QStringLiteral("Broken.QLB"));
    QCOMPARE(rig.messages()->text(),
             QStringLiteral("File load error.\nIt is not a library file, or it is damaged."));
    QCOMPARE(rig.window->windowTitle(), ProgramIdentity::kApplication);
}

void TestFilePage::saveWithoutPerformanceSaysSo()
{
    Rig rig;
    // Clearing the edit buffer's string leaves the model with no performance to save.
    rig.model->setStrCurrent(kPerformanceEditBufferData, QString());
    rig.act(4, m_folder, QStringLiteral("Nothing"));
    QCOMPARE(rig.messages()->text(),
             QStringLiteral(
                 "There is no performance to save.\nReceive one from the instrument or load a file first."));
    QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
    QCOMPARE(rig.window->windowTitle(), ProgramIdentity::kApplication);
}

void TestFilePage::nameTakenByAFolder()
{
    // Not asked to "overwrite" what no save could replace.
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Taken.QLB")));
    Rig rig;
    rig.act(4, m_folder, QStringLiteral("Taken"));
    QCOMPARE(rig.messages()->text(),
             QStringLiteral("\"Taken.QLB\" is not a library file and cannot be replaced."));
    QCOMPARE(rig.messages()->findChildren<DaisyButton *>().at(1)->isVisible(), false); // no Overwrite
    // The folder itself is left in place.
    QVERIFY(QFileInfo(m_folder + QStringLiteral("/Taken.QLB")).isDir());
}

void TestFilePage::danglingLinkIsNotSavedThrough()
{
    // Saving through it would make a file wherever it points; refused, in the tool's words too.
    const QString gone = m_folder + QStringLiteral("/gone.bin");
    // Link.QLB points at gone.bin, which does not exist.
    QVERIFY(QFile::link(gone, m_folder + QStringLiteral("/Link.QLB")));
    Rig rig;
    rig.act(4, m_folder, QStringLiteral("Link"));
    QCOMPARE(rig.messages()->text(),
             QStringLiteral("File save error.\nIt is a link to a file that does not exist."));
    QCOMPARE(rig.messages()->findChildren<DaisyButton *>().at(1)->isVisible(), false); // no Overwrite
    // No file appeared at the link's target.
    QVERIFY(!QFileInfo::exists(gone));
}

void TestFilePage::failedFetchSaysWhyAndKeepsTheFile()
{
    auto driver = std::make_unique<VirtualInstrumentDriver>(VirtualInstrumentContent::builtIn());
    VirtualInstrumentDriver *instrument = driver.get();
    // Stored before the Rig is built, so the model created there sees it; the check below confirms
    // that automatic send and receive is on.
    QSettings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication)
        .setValue(QStringLiteral("AutomaticSendReceiveState"), 1);
    Rig rig(std::move(driver));
    // Waits until the model reports the virtual instrument online.
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->connectionState(), int(kOnline), kWaitMs);
    QVERIFY(rig.model->isAutomaticSendReceive());
    const QString path = m_folder + QStringLiteral("/Kept.QLB");
    QVERIFY(LibraryFixtures::writeLibrary(path, "Kept"));
    const QByteArray before = readAll(path);

    // The instrument's performance arrives damaged.
    instrument->instrument().corruptBulkDumpFromNow(1);
    rig.act(4, m_folder, QStringLiteral("Kept"));
    QTest::mouseClick(rig.messages()->findChildren<DaisyButton *>().at(1), Qt::LeftButton); // Overwrite
    // The save is expected to end in a message that starts with Time out error.
    QTRY_VERIFY_WITH_TIMEOUT(rig.messages()->text().startsWith(QLatin1String("Time out error.")), kWaitMs);
    QCOMPARE(readAll(path), before);
    // Hidden files are listed too, so a hidden leftover from the failed save would also fail this
    // check.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Kept.QLB")});
    QCOMPARE(rig.window->windowTitle(), ProgramIdentity::kApplication);
}

void TestFilePage::undecodableNameSaysWhy()
{
    // What a name becomes when its bytes are not valid in the locale's encoding.
    Rig rig;
    // U+FFFD is the replacement character a decoder puts in place of bytes it cannot read; load
    // must refuse such a path and say why.
    QVERIFY(!rig.page()->load(m_folder + QStringLiteral("/caf\uFFFD/x.QLB")));
    QCOMPARE(rig.messages()->text(),
             QStringLiteral("The name of this file cannot be read in the system's character encoding."));
}

void TestFilePage::controlCharactersInTheTitle()
{
    // A newline and an escape character inside the file name.
    const QString path = m_folder + QStringLiteral("/Line\nBreak\x1b.QLB");
    QVERIFY(LibraryFixtures::writeLibrary(path));
    Rig rig;
    QVERIFY(rig.editor->openFile(path));
    // The control characters appear in the title as backslash sequences, not raw.
    QCOMPARE(rig.window->windowTitle(),
             QStringLiteral("Line\\nBreak\\x1b.QLB - ") + ProgramIdentity::kApplication);
}

void TestFilePage::unlistableFolderKeepsThePath()
{
    // A folder that can be entered but not listed (mode 0711), as seen by a user other than
    // its owner: the spelling of what lies below cannot be looked up, and stays as given.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/unlistable-XXXXXX"));
    QVERIFY(root.isValid());
    // Mode 0705 on the root lets others list and enter it, so the look-up gets as far as the
    // closed folder.
    QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther));
    const QString closed = root.path() + QStringLiteral("/Closed");
    QVERIFY(QDir().mkpath(closed));
    // Mode 0711: others may enter Closed but not list it.
    QVERIFY(::chmod(QFile::encodeName(closed).constData(), 0711) == 0);
    const QString file = closed + QStringLiteral("/Pad.QLB");
    QVERIFY(LibraryFixtures::writeLibrary(file));
    // The file itself stays readable by others.
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);

    QString spelled;
    // A user other than root already lacks the right to list Closed, so the look-up runs in this
    // process.
    if (::geteuid() != 0) {
        spelled = FileView::onDiskSpelling(file);
    } else {
        // The superuser lists every folder: the look-up runs as nobody in a child.
        int pipeFds[2];
        // The child is a separate process, so it reports its answer through a pipe.
        QVERIFY(::pipe(pipeFds) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            // Group first, since setgid is no longer allowed once setuid has dropped root; exit
            // code 2 reports that changing identity failed.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            // _exit ends the child without running the parent's exit handlers or Qt cleanup; code
            // 3 means the result was not fully written.
            const QByteArray out = FileView::onDiskSpelling(file).toUtf8();
            const bool written = ::write(pipeFds[1], out.constData(), size_t(out.size())) == out.size();
            ::_exit(written ? 0 : 3);
        }
        ::close(pipeFds[1]);
        QByteArray out;
        char buffer[512];
        ssize_t n;
        // The parent closed its own write end, so read returns 0 once the child's end closes,
        // which ends this loop.
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, int(n));
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must have exited normally with code 0: neither the identity change nor the
        // write failed.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        spelled = QString::fromUtf8(out);
    }
    // Below an unlistable folder the path comes back exactly as given.
    QCOMPARE(spelled, file);
}

void TestFilePage::tildeAndRelativeLocations()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points at a temporary folder, so ~ expands there.
    qputenv("HOME", QFile::encodeName(home.path()));
    Rig rig;
    rig.act(4, QStringLiteral("~"), QStringLiteral("AtHome"));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("AtHome.QLB"))));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Sub")));
    rig.act(4, QStringLiteral("~/Sub"), QStringLiteral("Deeper"));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("Sub/Deeper.QLB"))));
    // A relative location is not a folder the user can see.
    rig.act(4, QStringLiteral("Sub"), QStringLiteral("Lost"));
    QCOMPARE(rig.messages()->text(), QStringLiteral("Folder not found."));
    // Puts the earlier HOME back.
    qputenv("HOME", oldHome);
}

void TestFilePage::startingFolder_data()
{
    QTest::addColumn<QString>("stored"); // <folder>: the test's folder
    QTest::addColumn<QString>("expected");
    // A stored folder that no longer exists, or none at all, falls back.
    QTest::newRow("the folder last used") << QStringLiteral("<folder>") << QStringLiteral("<folder>");
    QTest::newRow("a folder that is gone") << QStringLiteral("<folder>/gone") << QStringLiteral("<fallback>");
    QTest::newRow("none") << QString() << QStringLiteral("<fallback>");
}

void TestFilePage::startingFolder()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    // An empty row removes the key; otherwise <folder> is replaced by the case folder.
    if (stored.isEmpty())
        settings.remove(QStringLiteral("WorkingDirectory"));
    else
        settings.setValue(QStringLiteral("WorkingDirectory"),
                          QString(stored).replace(QStringLiteral("<folder>"), m_folder));
    // Written out before the Rig reads the settings through its own objects.
    settings.sync();
    // Without a documents folder (usual on Linux), the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString fallback = QFileInfo::exists(documents) ? documents : QDir::homePath();
    Rig rig;
    const QString want = expected == QStringLiteral("<folder>") ? m_folder : fallback;
    QCOMPARE(rig.page()->locationField()->text(), want);
    // The chosen folder is also stored back as the working folder.
    QCOMPARE(rig.model->settingValue(QStringLiteral("WorkingDirectory")).toString(), want);
}

void TestFilePage::startingFolderInView()
{
    // The tree loads its folders in the background after the page first shows; the folder
    // the user starts in still ends up in view, open.
    Rig rig;
    rig.tabs()->selectPage(3);
    FileTreeView *tree = rig.tree();
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentPath(), m_folder, kWaitMs);
    // A maximum above 10 means the rows above the folder have been listed, so bringing it into
    // view needed real scrolling.
    QTRY_VERIFY_WITH_TIMEOUT(tree->verticalScrollBar()->maximum() > 10, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())),
                             kWaitMs);
    // The starting folder is open as well as current.
    QVERIFY(tree->isExpanded(tree->currentIndex()));
}

void TestFilePage::treeShowsLibrariesAndUsefulLinks()
{
    QVERIFY(LibraryFixtures::writeLibrary(m_folder + QStringLiteral("/Lib.QLB")));
    QVERIFY(writeFile(m_folder + QStringLiteral("/notes.txt")));
    QVERIFY(writeFile(m_folder + QStringLiteral("/lower.qlb")));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/Folder")));
    // LinkToLib.QLB, LinkToText.QLB and Dangling.QLB carry the library suffix and point at a
    // library, a text file and nothing; LinkToFolder points at a folder.
    QVERIFY(QFile::link(m_folder + QStringLiteral("/Lib.QLB"), m_folder + QStringLiteral("/LinkToLib.QLB")));
    QVERIFY(
        QFile::link(m_folder + QStringLiteral("/notes.txt"), m_folder + QStringLiteral("/LinkToText.QLB")));
    QVERIFY(QFile::link(m_folder + QStringLiteral("/gone"), m_folder + QStringLiteral("/Dangling.QLB")));
    QVERIFY(QFile::link(m_folder + QStringLiteral("/Folder"), m_folder + QStringLiteral("/LinkToFolder")));
    // Links named as users name them, without the suffix: to a library file (shown), to a
    // text file and to nothing (left out).
    QVERIFY(QFile::link(m_folder + QStringLiteral("/Lib.QLB"), m_folder + QStringLiteral("/favourite")));
    QVERIFY(QFile::link(m_folder + QStringLiteral("/notes.txt"), m_folder + QStringLiteral("/reading")));
    QVERIFY(QFile::link(m_folder + QStringLiteral("/nowhere.QLB"), m_folder + QStringLiteral("/lost")));
    // A plain file that shares a shown link's name elsewhere stays out.
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/Folder")));
    QVERIFY(writeFile(m_folder + QStringLiteral("/Folder/favourite")));

    Rig rig;
    rig.tabs()->selectPage(3);
    FileTreeView *tree = rig.tree();
    // Indexes are looked up afresh: rows arriving above the folder move it.
    QTRY_VERIFY_WITH_TIMEOUT(tree->fileSystemModel()->rowCount(tree->fileSystemModel()->index(m_folder)) ==
                                     7 &&
                                 tree->isExpanded(tree->fileSystemModel()->index(m_folder)),
                             kWaitMs);
    FileSystemModel *model = tree->fileSystemModel();
    // Names of the rows under folder that the tree has not hidden, sorted so the comparison does
    // not depend on listing order.
    const auto shownIn = [tree, model](const QModelIndex &folder) {
        QStringList shown;
        for (int row = 0; row < model->rowCount(folder); ++row)
            if (!tree->isRowHidden(row, folder))
                shown << model->fileName(model->index(row, 0, folder));
        shown.sort();
        return shown;
    };
    // The rows arrive first, the tree hides what it leaves out as each folder's listing ends.
    QTRY_COMPARE_WITH_TIMEOUT(shownIn(model->index(m_folder)),
                              (QStringList{QStringLiteral("Folder"), QStringLiteral("Lib.QLB"),
                                           QStringLiteral("LinkToFolder"), QStringLiteral("LinkToLib.QLB"),
                                           QStringLiteral("favourite"), QStringLiteral("lower.qlb")}),
                              kWaitMs);
    // A link to a folder opens in place; the plain file of the link's name inside it stays out.
    const QModelIndex link = model->index(m_folder + QStringLiteral("/LinkToFolder"));
    // Expanding the link itself must show it open, in place.
    tree->expand(link);
    QVERIFY(tree->isExpanded(link));
    const QModelIndex inner = model->index(m_folder + QStringLiteral("/Folder"));
    tree->expand(inner);
    QTRY_VERIFY_WITH_TIMEOUT(model->rowCount(inner) >= 1, kWaitMs);
    // Folder holds only the plain file named favourite, which must stay hidden.
    QTRY_COMPARE_WITH_TIMEOUT(shownIn(inner), QStringList(), kWaitMs);
}

void TestFilePage::datesShowWhole()
{
    QVERIFY(LibraryFixtures::writeLibrary(m_folder + QStringLiteral("/Dated.QLB")));
    Rig rig;
    rig.tabs()->selectPage(3);
    FileTreeView *tree = rig.tree();
    const QModelIndex file = tree->fileSystemModel()->index(m_folder + QStringLiteral("/Dated.QLB"));
    QTRY_VERIFY_WITH_TIMEOUT(file.isValid(), kWaitMs);
    // Column 3 of the file's row holds its date text.
    const QString date = tree->fileSystemModel()->index(file.row(), 3, file.parent()).data().toString();
    QVERIFY(!date.isEmpty());
    // The text fits its column, with the cell's margins: no "..." at the end.
    QVERIFY2(tree->fontMetrics().horizontalAdvance(date) + 8 <= tree->columnWidth(3),
             qPrintable(QStringLiteral("%1 in %2").arg(date).arg(tree->columnWidth(3))));
    // And the name column still takes the rest.
    QVERIFY(tree->columnWidth(0) >= 300);
    // The columns fit the view: no horizontal scrolling for the user.
    QTRY_COMPARE_WITH_TIMEOUT(tree->header()->length(), tree->viewport()->width(), kWaitMs);
}

void TestFilePage::returnTogglesAFolder()
{
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/Sub/Deeper")));
    Rig rig;
    rig.tabs()->selectPage(3);
    FileTreeView *tree = rig.tree();
    const QModelIndex sub = tree->fileSystemModel()->index(m_folder + QStringLiteral("/Sub"));
    QTRY_VERIFY_WITH_TIMEOUT(sub.isValid(), kWaitMs);
    tree->setCurrentIndex(sub);
    tree->setFocus();
    QVERIFY(!tree->isExpanded(sub));
    // Return expands the current folder and Enter collapses it again: both keys toggle.
    QTest::keyClick(tree, Qt::Key_Return);
    QVERIFY(tree->isExpanded(sub));
    QTest::keyClick(tree, Qt::Key_Enter);
    QVERIFY(!tree->isExpanded(sub));
}

void TestFilePage::rightDoubleClickDoesNothing()
{
    QVERIFY(LibraryFixtures::writeLibrary(m_folder + QStringLiteral("/Twice.QLB")));
    Rig rig;
    rig.tabs()->selectPage(3);
    FileTreeView *tree = rig.tree();
    const QModelIndex file = tree->fileSystemModel()->index(m_folder + QStringLiteral("/Twice.QLB"));
    QTRY_VERIFY_WITH_TIMEOUT(file.isValid() && !tree->visualRect(file).isEmpty(), kWaitMs);
    const QPoint at = tree->visualRect(file).center();
    // A right-button double-click must not open the file; the left one loads it, and the title
    // follows.
    QTest::mouseDClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    QCOMPARE(rig.window->windowTitle(), ProgramIdentity::kApplication);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Twice.QLB - ") + ProgramIdentity::kApplication);
}

void TestFilePage::rebuildKeepsTheView_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << false;
    QTest::newRow("while hidden") << true;
}

void TestFilePage::rebuildKeepsTheView()
{
    QFETCH(bool, hidden);
    // Forty folders, F00 to F39 zero-padded by arg so they sort in order, each with one subfolder.
    for (int i = 0; i < 40; ++i)
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/F%1/inner").arg(i, 2, 10, QLatin1Char('0'))));
    Rig rig;
    rig.tabs()->selectPage(3);
    FileTreeView *tree = rig.tree();
    FileSystemModel *model = tree->fileSystemModel();
    const QString open = m_folder + QStringLiteral("/F30");
    // All forty rows must be listed before F30 is expanded.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(model->index(m_folder)), 40, kWaitMs);
    tree->expand(model->index(open));
    const QString current = open + QStringLiteral("/inner");
    QTRY_VERIFY_WITH_TIMEOUT(model->index(current).isValid(), kWaitMs);
    tree->setCurrentIndex(model->index(current));
    QTRY_VERIFY_WITH_TIMEOUT(tree->visualRect(model->index(current)).isValid(), kWaitMs);
    // The bar counts rows: the root folder's, the temporary folder's and ours.
    QTRY_VERIFY_WITH_TIMEOUT(tree->verticalScrollBar()->maximum() > 40, kWaitMs);
    // Centring puts the scroll value strictly inside its range, so restoring it after the rebuild
    // is a real check, not the top or the bottom by chance.
    tree->scrollTo(model->index(current), QAbstractItemView::PositionAtCenter);
    const int scroll = tree->verticalScrollBar()->value();
    QVERIFY2(scroll > 0 && scroll < tree->verticalScrollBar()->maximum(),
             qPrintable(QString::number(scroll)));

    // Switching to tab 0 hides the page during the rebuild.
    if (hidden)
        rig.tabs()->selectPage(0);
    tree->rebuild();
    // rebuild replaces the model, so the pointer is fetched again and the old one is not used.
    model = tree->fileSystemModel();
    if (hidden) {
        // The new model lists the open folders while the page is away; it shows again after.
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        // Waits for the new model to report the open folder loaded before the page shows again.
        QTRY_VERIFY_WITH_TIMEOUT(loaded.contains(QVariantList{open}), kWaitMs);
        rig.tabs()->selectPage(3);
    }
    // The current item, the expansion and the scroll value all come back.
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentPath(), current, kWaitMs);
    QVERIFY(tree->isExpanded(model->index(open)));
    QTRY_COMPARE_WITH_TIMEOUT(tree->verticalScrollBar()->value(), scroll, kWaitMs);
}

void TestFilePage::selectingInACollapsedFolder()
{
    for (int i = 0; i < 40; ++i)
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/D%1").arg(i, 2, 10, QLatin1Char('0'))));
    // Found.QLB sits two levels down in D35/inside, which is not expanded.
    const QString deep = m_folder + QStringLiteral("/D35/inside");
    QVERIFY(QDir().mkpath(deep));
    QVERIFY(LibraryFixtures::writeLibrary(deep + QStringLiteral("/Found.QLB")));
    Rig rig;
    rig.tabs()->selectPage(3);
    FileTreeView *tree = rig.tree();
    QTRY_VERIFY_WITH_TIMEOUT(
        tree->fileSystemModel()->rowCount(tree->fileSystemModel()->index(m_folder)) >= 40, kWaitMs);
    // selectPath must open the folders on the way and bring the file into view.
    tree->selectPath(deep + QStringLiteral("/Found.QLB"));
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentPath(), deep + QStringLiteral("/Found.QLB"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())),
                             kWaitMs);
}

void TestFilePage::drivePollRebuildsTheTree_data()
{
    QTest::addColumn<int>("changeAtTick"); // 0: the drives never change
    QTest::newRow("a drive comes at once") << 1;
    QTest::newRow("a drive comes at the fifth tick") << 5;
    QTest::newRow("an unrelated mount: no rebuild") << 0;
    // The poll stops after five ticks, so a change first seen on a sixth is never acted on.
    QTest::newRow("too late for the poll") << 6;
}

void TestFilePage::drivePollRebuildsTheTree()
{
    QFETCH(int, changeAtTick);
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/Other")));
    Rig rig;
    rig.tabs()->selectPage(3);
    FileTreeView *tree = rig.tree();
    int ticks = -1; // the first look is the page's own
    // Replaces the drive list with a counter: each call is one look, and from tick changeAtTick on
    // a second mount appears. For changeAtTick 5, ticks 1 to 4 see only / and tick 5 sees the
    // stick too.
    rig.page()->setDriveSource([&ticks, changeAtTick] {
        ++ticks;
        QSet<QString> drives{QStringLiteral("/")};
        if (changeAtTick > 0 && ticks >= changeAtTick)
            drives << QStringLiteral("/media/stick");
        return drives;
    });
    // Watched by a guard: a new model may well be allocated where the old one was.
    const QPointer<FileSystemModel> before = tree->fileSystemModel();
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentPath(), m_folder, kWaitMs);
    // The user's widths (the last column takes what is left).
    tree->setColumnWidth(0, 333);
    const int sizeWidth = tree->columnWidth(1);

    // Starts the poll, as a reported drive change would.
    rig.editor->drivesChanged();
    // A rebuild is expected only when the change falls within ticks 1 to 5.
    const bool rebuilds = changeAtTick > 0 && changeAtTick <= 5;
    if (rebuilds) {
        // A null guard means the old model was deleted, and a model must exist again.
        QTRY_VERIFY_WITH_TIMEOUT(before.isNull() && tree->fileSystemModel(), kWaitMs);
        QCOMPARE(ticks, changeAtTick); // rebuilt at the tick that saw the change, no later
        // The tree the user left: the same current item, the same column widths.
        QTRY_COMPARE_WITH_TIMEOUT(tree->currentPath(), m_folder, kWaitMs);
        QCOMPARE(tree->columnWidth(0), 333);
        // The user's column widths survive the rebuild.
        QCOMPARE(tree->columnWidth(1), sizeWidth);
        // The page still follows the tree's current item.
        const QModelIndex other = tree->fileSystemModel()->index(m_folder + QStringLiteral("/Other"));
        QTRY_VERIFY_WITH_TIMEOUT(other.isValid(), kWaitMs);
        tree->setCurrentIndex(other);
        // Choosing an item in the rebuilt tree still updates the location field.
        QCOMPARE(rig.page()->locationField()->text(), m_folder + QStringLiteral("/Other"));
    } else {
        // Five ticks, then the poll ends with the tree as it was.
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 5, kWaitMs);
        QTest::qWait(300); // three ticks' time in which no sixth may come
        QCOMPARE(ticks, 5);
        // The original model is still alive and still the tree's.
        QVERIFY(!before.isNull());
        QCOMPARE(tree->fileSystemModel(), before.data());
    }
}

void TestFilePage::editorOpensOnce()
{
    Rig rig;
    rig.tabs()->selectPage(4);
    FileNameLineEdit *field = rig.page()->nameField();
    field->setText(QStringLiteral("Before"));
    // Opening the editor moves the field's text into it, all selected, and blanks the field while
    // the editor shows.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QLineEdit *editor = field->nativeEdit();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Before"));
    QCOMPARE(editor->selectedText(), QStringLiteral("Before"));
    QCOMPARE(field->text(), QString()); // the editor shows it meanwhile
    QCOMPARE(QApplication::focusWidget(), editor);
    // A second press where the field is lands on the editor, which lies over it.
    const QPoint at = field->mapTo(rig.window.get(), QPoint(20, 16));
    // The editor is a separate widget lying over the field, so the window finds it under the
    // field's point.
    QWidget *under = rig.window->childAt(at);
    QCOMPARE(under, editor);
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(rig.window.get(), at));
    // The second press does not make a new editor.
    QCOMPARE(field->nativeEdit(), editor);
    QVERIFY(field->isEditing());
    QCOMPARE(rig.window->findChildren<QLineEdit *>().size(), 3); // two fields and one editor
    // Escape closes the editor before the Rig is torn down.
    QTest::keyClick(editor, Qt::Key_Escape);
}

void TestFilePage::escapeRestoresEnterKeeps()
{
    Rig rig;
    rig.tabs()->selectPage(4);
    // The location field: Return in the name field also saves.
    FileNameLineEdit *field = rig.page()->locationField();
    field->setText(QStringLiteral("Before"));
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QPointer<QLineEdit> editor = field->nativeEdit();
    QTest::keyClicks(editor, QStringLiteral("Typed"));
    // Escape drops the typed text and puts the earlier text back.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(field->text(), QStringLiteral("Before"));
    QVERIFY(!field->isEditing());
    QTRY_VERIFY(!editor); // gone once the call that closed it returned

    // Enter keeps the new text and ends editing.
    rig.type(field, QStringLiteral("Kept"));
    QCOMPARE(field->text(), QStringLiteral("Kept"));
    QVERIFY(!field->isEditing());
}

void TestFilePage::pressElsewhereCommitsFirst()
{
    Rig rig;
    rig.tabs()->selectPage(4);
    FileView *page = rig.page();
    page->locationField()->setText(m_folder);
    FileNameLineEdit *field = page->nameField();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QLineEdit *editor = field->nativeEdit();
    QTest::keyClicks(editor, QStringLiteral("ByClick"));
    // A press inside the editor edits on.
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(field->isEditing());
    // The Save button: the typed name is in the field before the button acts on it.
    QTest::mouseClick(page->actionButton(), Qt::LeftButton);
    QVERIFY(!field->isEditing());
    // The save appended the suffix and put the final name back in the field.
    QCOMPARE(field->text(), QStringLiteral("ByClick.QLB"));
    QVERIFY(QFileInfo::exists(m_folder + QStringLiteral("/ByClick.QLB")));
}

void TestFilePage::textIsLimitedTo260()
{
    Rig rig;
    rig.tabs()->selectPage(4);
    FileNameLineEdit *field = rig.page()->nameField();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QLineEdit *editor = field->nativeEdit();
    // One character over the limit is typed, and the editor keeps 260.
    QTest::keyClicks(editor, QString(261, QLatin1Char('x')));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(field->text(), QString(260, QLatin1Char('x')));
}

void TestFilePage::inputMethodTextArrives()
{
    Rig rig;
    rig.tabs()->selectPage(4);
    // The location field: Return in the name field also saves.
    FileNameLineEdit *field = rig.page()->locationField();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QLineEdit *editor = field->nativeEdit();
    QVERIFY(editor->testAttribute(Qt::WA_InputMethodEnabled));
    // Preedit text alone must not reach the field; only the committed string does.
    QInputMethodEvent composing(QStringLiteral("ぼいすめい"), {});
    QApplication::sendEvent(editor, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("ボイス名"));
    QApplication::sendEvent(editor, &committed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(field->text(), QStringLiteral("ボイス名"));
}

void TestFilePage::compositionIsCommittedBeforeReading()
{
    // An input method still holding composed text gives it up when asked; the field must ask
    // before it reads, or the name is lost when the user clicks elsewhere.
    Rig rig;
    rig.tabs()->selectPage(4);
    FileNameLineEdit *field = rig.page()->nameField();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QLineEdit *editor = field->nativeEdit();
    QInputMethodEvent composing(QStringLiteral("ボイス"), {});
    QApplication::sendEvent(editor, &composing);
    QStringList calls;
    // The composition hooks are swapped for recorders and restored at the end; the lambdas capture
    // this function's locals by reference, so they must not outlive it.
    const auto commit = NativeEdit::commitComposition;
    const auto reset = NativeEdit::resetComposition;
    NativeEdit::commitComposition = [&calls, editor] {
        calls << QStringLiteral("commit");
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("ボイス"));
        QApplication::sendEvent(editor, &committed);
    };
    NativeEdit::resetComposition = [&calls] { calls << QStringLiteral("reset"); };
    // Pressing the other field ends this edit: the commit hook must run before the text is read,
    // and reset must not run.
    QTest::mouseClick(rig.page()->locationField(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QCOMPARE(field->text(), QStringLiteral("ボイス"));
    QCOMPARE(calls, QStringList{QStringLiteral("commit")});
    // Escape throws the composition away.
    QLineEdit *second = rig.page()->locationField()->nativeEdit();
    QVERIFY(second);
    QTest::keyClick(second, Qt::Key_Escape);
    // Escape in the second editor calls the reset hook instead of committing.
    QCOMPARE(calls, (QStringList{QStringLiteral("commit"), QStringLiteral("reset")}));
    NativeEdit::commitComposition = commit;
    NativeEdit::resetComposition = reset;
}

void TestFilePage::editorFollowsItsOwner()
{
    Rig rig;
    rig.tabs()->selectPage(4);
    FileNameLineEdit *field = rig.page()->nameField();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QLineEdit *editor = field->nativeEdit();
    // The field's rectangle in window coordinates.
    const QRect over(field->mapTo(rig.window.get(), QPoint(0, 0)), field->size());
    QCOMPARE(editor->geometry(), over);
    // The editor is a child of the window, not of the field.
    QCOMPARE(editor->parentWidget(), rig.window.get());
    QCOMPARE(editor->font(), field->font());
    QCOMPARE(editor->textMargins(), field->textMargins());
    // The editor draws on a black base and, like the field, holds at most 260 characters.
    QCOMPARE(editor->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(editor->maxLength(), 260);
    // The window moves to a screen of another scale: the editor is laid over the field again.
    InputTextSupport *support = NativeEdit::currentSupport();
    QVERIFY(support);
    // Moving the editor away first shows that screenChangedEvent lays it over the field again.
    editor->move(0, 0);
    support->screenChangedEvent(QGuiApplication::primaryScreen());
    QCOMPARE(editor->geometry(), over);
    QTest::keyClick(editor, Qt::Key_Escape);
}

void TestFilePage::loadFromOutsideEndsTheEdit()
{
    const QString path = m_folder + QStringLiteral("/Outside.QLB");
    QVERIFY(LibraryFixtures::writeLibrary(path));
    Rig rig;
    rig.tabs()->selectPage(4);
    FileNameLineEdit *field = rig.page()->nameField();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 16));
    QTest::keyClicks(field->nativeEdit(), QStringLiteral("Stale"));
    // A second start hands a file over meanwhile.
    QVERIFY(rig.editor->openFile(path));
    // The load ends the edit, and the field shows the loaded name instead of the typed text.
    QVERIFY(!field->isEditing());
    QCOMPARE(field->text(), QStringLiteral("Outside.QLB"));
    QTest::qWait(50); // time for a late commit of the typing, which must not come
    QCOMPARE(field->text(), QStringLiteral("Outside.QLB"));
}

QTEST_MAIN(TestFilePage)
#include "tst_filepage.moc"
