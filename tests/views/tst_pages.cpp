/*
 * Drives the main window's pages in-process, through a WindowRig that pairs the editor and its
 * model with a virtual instrument whose speed, faults and stored songs each test sets up. Each
 * test waits for the link (WAIT_ONLINE) or for transfers to end (WAIT_IDLE) before it checks
 * labels, enabled states, focus, accessibility text or painted pixels. The Recall, song import,
 * file and setup pages are reached through the rig's accessors and its tab view. A watched
 * subclass of the song page records drags instead of running them. Settings are cleared before
 * every test, so each one starts from the program's defaults.
 */
#include "app/BackupFlow.h"
#include "app/BusyOverlay.h"
#include "app/ConnectionStateWidget.h"
#include "app/ImageResources.h"
#include "app/MainTabButton.h"
#include "app/MainTabView.h"
#include "app/ModelEditor.h"
#include "desktop/ProgramIdentity.h"
#include "instrument/DemoSongs.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/CommunicationState.h"
#include "model/ModelMemAPI.h"
#include "model/ModelMemAPIAssistant.h"
#include "songsmf/SongList.h"
#include "tests/support/LibraryFixtures.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetPixels.h"
#include "tests/support/WindowRig.h"
#include "views/DaisyButton.h"
#include "views/DeviceListBackgroundView.h"
#include "views/DeviceListWidget.h"
#include "views/DeviceSelector.h"
#include "views/FileNameLineEdit.h"
#include "views/FileView.h"
#include "views/MessageView.h"
#include "views/PerformanceRecallView.h"
#include "views/PerformanceSendReceiveButton.h"
#include "views/SettingsView.h"
#include "views/SongImportView.h"
#include "views/SongItemListView.h"
#include "views/SongItemWidget.h"
#include "views/SortSelector.h"
#include "views/TextLabel.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The song import page with its drag watched: offscreen, QDrag::exec returns at once.
class WatchedSongImportView : public SongImportView
{
public:
    using SongImportView::SongImportView;
    // Each drag's URL list, in the order the page started the drags; its size counts how many
    // drags a sequence of moves set off.
    QList<QList<QUrl>> drags;
    // The hot spot of each recorded drag, kept at the same index as its entry in drags.
    QList<QPoint> hotSpots;

protected:
    // Records the drag and ends it at once, so nothing waits on a drop target offscreen.
    Qt::DropAction execDrag(QDrag *drag) override
    {
        drags << drag->mimeData()->urls();
        hotSpots << drag->hotSpot();
        // The override takes the drag and must free it.
        delete drag;
        // Reports a copy, as a drop that took the file would.
        return Qt::CopyAction;
    }
};

// count empty songs, "Song 1000" on, numbered from 0.
QVector<StoredSong> numberedSongs(int count)
{
    // Empty song data for every entry, so the list only fills tiles; for example, count 3 gives
    // "Song 1000" to "Song 1002".
    QVector<StoredSong> songs;
    // The loop index is passed as both numeric arguments of song(), so each entry gets distinct
    // values.
    for (int i = 0; i < count; ++i)
        songs << song(quint16(i), quint32(i), QByteArray("Song ") + QByteArray::number(1000 + i),
                      QByteArray());
    return songs;
}

using Rig = WindowRig;

// A move with the left button held, as the page sees it after its press: offscreen, QTest's
// moves only place the cursor.
void dragMove(SongImportView *page, SongItemWidget *tile, const QPoint &tilePos)
{
    // The page, not the tile, is sent the move, so the position is mapped into the page's
    // coordinates.
    const QPoint at = tile->mapTo(page, tilePos);
    // Qt::NoButton as the event's button and Qt::LeftButton as the held buttons is how a real move
    // with the left button down arrives.
    QMouseEvent move(QEvent::MouseMove, at, page->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(page, &move);
}

// Counts the paints of the widget it watches.
class PaintCounter : public QObject
{
public:
    // Only the pointer is kept; the int it points at must outlive the filter.
    explicit PaintCounter(int *count) : m_count(count) {}
    // Counts every paint event the watched object receives and lets each one pass on.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        // Returning false keeps the paint going to the widget, so counting never changes what is
        // drawn.
        return false;
    }

private:
    int *m_count;
};

// What the widget paints itself, on a transparent ground.
QColor pixel(QWidget *widget, const QPoint &at)
{
    // Premultiplied ARGB32 is the format the image is rendered into.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, without DrawWindowBackground, so the ground stays transparent
    // and only what the widget paints itself has colour.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Converting to straight ARGB32 first makes the returned colour carry unscaled RGB next to its
    // alpha, so a half-transparent veil compares as (66, 69, 66, 196) and not as channels already
    // multiplied by alpha.
    return image.convertToFormat(QImage::Format_ARGB32).pixelColor(at);
}

} // namespace

// Each slot builds its own rig, so no window, model or instrument outlives a test; only
// m_environment and the registered images last for the whole run.
class TestPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void recallWithoutPerformance();
    void recallAfterReceiveAndSave();
    void recallButtonsNeedOnline_data();
    void recallButtonsNeedOnline();
    void autoSwitchWhileBusy();
    void failedSendTurnsAutoSyncOff();
    void failureMessagesNameTheCause_data();
    void failureMessagesNameTheCause();
    void slowReceiveShowsProgress();

    void receiveProgressNeverSaysNothingCame();
    void loadNamingAnAbsentInstrumentSaysSo();
    void tilesFollowTheList();
    void tilesShowNoHiddenCharacters();
    void tilesAtMost128_data();
    void tilesAtMost128();
    void songListHasNoBand_data();
    void songListHasNoBand();
    void emptySongListSaysSo();
    void sortSelectorClicks_data();
    void sortSelectorClicks();
    void updateButtonAsksForTheList();
    void pressBeyondTheSongsStartsNothing();
    void dragOnlyWhenReadyAndOncePerPress();
    void dragOfANameWithHashAndPercent();
    void emptySongAsksForTheListAgain();
    void unusableSongIsReported();
    void listIsRequestedWhenTheLinkComesOnline();

    void setupWithoutInstrument();
    void setupChoosingNoAssign();
    void setupPortOpenError();
    void setupReselectingTheSameInstrument();
    void setupUnplugClosesTheList();
    void setupRepaintsWhenTheWindowIsActivated();
    void tilesByKeyboardToTheClipboard();
    void updateKeyFollowsTheButton();
    void wholeTaskByKeyboard();
    void focusAfterKeyboardLoad_data();
    void focusAfterKeyboardLoad();
    void focusAfterUnplugDuringExport();
    void songButtonsLookDisabledOffline();
    void backUpFromSetup();
    void backUpCancelledByEscape();
    void restoreFromSetup_data();
    void restoreFromSetup();
    void setupListCoversTheFirmwareLine();
    void setupDropDownKeys();

private:
    // Holds the folder that libraries, backups and typed file names are written into, for every
    // test in the run.
    TestEnvironment m_environment;
};

void TestPages::initTestCase()
{
    // The environment is set up before any image is registered or any rig is built, and a failure
    // here stops the run.
    QVERIFY(m_environment.setUp());
    ImageResources::registerImages();
}

void TestPages::cleanupTestCase()
{
    // Undoes the registration made in initTestCase.
    ImageResources::unregisterImages();
}

void TestPages::init()
{
    // Clearing the program's own settings before each test makes stored choices such as Auto Sync
    // start from the defaults; without it one test's switch would carry into the next.
    QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    settings.clear();
}

void TestPages::recallWithoutPerformance()
{
    // Nothing has been received on this rig, so every performance label is still empty.
    Rig rig;
    WAIT_ONLINE(rig);
    PerformanceRecallView *page = rig.recall();
    QCOMPARE(page->nameLabel()->text(), QString());
    QCOMPARE(page->receivedAtLabel()->text(), QString());
    QCOMPARE(page->dateLabel()->text(), QString());
    // Send needs a received performance, so being online alone does not enable it.
    QVERIFY(!page->sendButton()->isEnabled()); // nothing to send, even online
    QVERIFY(page->receiveButton()->isEnabled());
    // ON and checked is the state after the settings are cleared in init.
    QCOMPARE(page->autoButton()->text(), QStringLiteral("ON"));
    QVERIFY(page->autoButton()->isChecked());
}

void TestPages::recallAfterReceiveAndSave()
{
    Rig rig;
    WAIT_ONLINE(rig);
    PerformanceRecallView *page = rig.recall();
    QTest::mouseClick(page->receiveButton(), Qt::LeftButton);
    // The name label fills once the performance has come in; WAIT_IDLE then lets the transfer
    // finish before the labels are compared.
    QTRY_VERIFY_WITH_TIMEOUT(!page->nameLabel()->text().isEmpty(), kWaitMs);
    WAIT_IDLE(rig);
    QCOMPARE(page->nameLabel()->text(), rig.model->getStrCurrent(kPerformanceName));
    QCOMPARE(page->receivedAtLabel()->text(), QStringLiteral("Received at"));
    const QString date = rig.model->getStrCurrent(kPerformanceDataAcquisitionDate);
    QVERIFY(!date.isEmpty());
    // The " *" marks a received performance not yet saved in a library.
    QCOMPARE(page->dateLabel()->text(), date + QStringLiteral(" *"));
    QVERIFY(page->sendButton()->isEnabled());

    // Saved in a library: no longer marked.
    rig.model->setIntCurrent(kAutomaticSendReceive, 0);
    // Auto Sync is switched off on the line before the save, so the save is checked with it off.
    QVERIFY(rig.model->saveLibrary(m_environment.path() + QStringLiteral("/Received.QLB")));
    // After the save the date shows without the marker and the "Received at" caption stays.
    QCOMPARE(page->dateLabel()->text(), date);
    QCOMPARE(page->receivedAtLabel()->text(), QStringLiteral("Received at"));
}

void TestPages::recallButtonsNeedOnline_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("offline") << QStringLiteral("offline");
    QTest::newRow("not ready") << QStringLiteral("busy");
}

void TestPages::recallButtonsNeedOnline()
{
    QFETCH(QString, how);
    // Both rows first receive, so Send is enabled before the link is taken away.
    Rig rig;
    WAIT_ONLINE(rig);
    PerformanceRecallView *page = rig.recall();
    QTest::mouseClick(page->receiveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->sendButton()->isEnabled(), kWaitMs);
    WAIT_IDLE(rig);

    if (how == QStringLiteral("offline")) {
        // Choosing index 0 drops the instrument, and connection() reads 0 at once.
        rig.model->selectDevice(0);
        QCOMPARE(rig.connection(), 0);
    } else {
        // A busy instrument moves the link to 1, the not-ready level, once the rig notices.
        rig.instrument->setBusy(true);
        QTRY_COMPARE_WITH_TIMEOUT(rig.connection(), 1, kWaitMs);
    }
    // The buttons are checked only once the connection widget shows the new level too, so the page
    // has had its update.
    QTRY_COMPARE_WITH_TIMEOUT(rig.editor->connectionStateWidget()->state(), rig.connection(), kWaitMs);
    QVERIFY(!page->sendButton()->isEnabled());
    QVERIFY(!page->receiveButton()->isEnabled());
    // Both covered by the disabled veil: the button's dark middle turns veil grey.
    for (PerformanceSendReceiveButton *button : {page->sendButton(), page->receiveButton()}) {
        // (20, 37) lies in the button's dark middle; it is read from pixel(), so the veil's alpha
        // is part of the comparison.
        const QColor middle = pixel(button, QPoint(20, 37));
        QVERIFY2(middle == QColor(66, 69, 66, 196), qPrintable(middle.name(QColor::HexArgb)));
    }
    // The pages' clicks change nothing now.
    QTest::mouseClick(page->receiveButton(), Qt::LeftButton);
    // A click on a disabled button starts no transfer, so the state stays 0.
    QCOMPARE(rig.state(), 0);
}

void TestPages::autoSwitchWhileBusy()
{
    Rig rig;
    WAIT_ONLINE(rig);
    PerformanceRecallView *page = rig.recall();
    // The state is set straight on the model, with no transfer really running.
    rig.model->setIntCurrent(kCommunicationState, 2); // a transfer runs
    QTest::mouseClick(page->autoButton(), Qt::LeftButton);
    // The switch still changes while busy: the model value, the button text and the stored setting
    // all become 0.
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 0);
    QCOMPARE(page->autoButton()->text(), QStringLiteral("OFF"));
    QCOMPARE(rig.model->settingValue(QStringLiteral("AutomaticSendReceiveState")).toInt(), 0);
    // The edit flag for the app is set by the switch as well.
    QCOMPARE(rig.model->getIntCurrent(kGeneralEditFlagForApp), 1);
    QTest::mouseClick(page->autoButton(), Qt::LeftButton);
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 1);
    QCOMPARE(page->autoButton()->text(), QStringLiteral("ON"));
    // The state goes back to 0 before the rig is destroyed.
    rig.model->setIntCurrent(kCommunicationState, 0);
}

void TestPages::failedSendTurnsAutoSyncOff()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.writeResult = 1; // the instrument refuses what it is sent
    // The refusal only applies to writes, so the receive below still succeeds and gives Send
    // something to send.
    Rig rig(content);
    WAIT_ONLINE(rig);
    PerformanceRecallView *page = rig.recall();
    QTest::mouseClick(page->receiveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->sendButton()->isEnabled(), kWaitMs);
    WAIT_IDLE(rig);
    QVERIFY(page->autoButton()->isChecked());

    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    // The write fails and Auto Sync is turned off by the program, both in the button and in the
    // model.
    QTRY_COMPARE_WITH_TIMEOUT(page->autoButton()->text(), QStringLiteral("OFF"), kWaitMs);
    QVERIFY(!page->autoButton()->isChecked());
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 0);
    // The message joins the refusal and the switch-off on two lines.
    QCOMPARE(rig.editor->messageView()->text(),
             QStringLiteral("The instrument refused the write.\nAuto Sync is now off."));
}

void TestPages::failureMessagesNameTheCause_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("a damaged answer")
        << QStringLiteral("corrupt") << QStringLiteral("The instrument sent a damaged message.");
    QTest::newRow("bytes lost") << QStringLiteral("drop-block")
                                << QStringLiteral("Bytes from the instrument were lost.");
    QTest::newRow("no answer") << QStringLiteral("mute")
                               << QStringLiteral("Time out error.\nThe instrument did not answer.");
    // Two rows share this text: an answer that stops early and a link too slow for the wait
    // between blocks.
    const QString brokeOff =
        QStringLiteral("Time out error.\nThe rest of the instrument's answer did not come in time.");
    QTest::newRow("an answer that stops") << QStringLiteral("drop-footer") << brokeOff;
    // Each block takes longer than the link waits for the next one.
    QTest::newRow("a link too slow") << QStringLiteral("slow") << brokeOff;
    QTest::newRow("unplugged") << QStringLiteral("unplug")
                               << QStringLiteral("The connection to the instrument closed.");
}

void TestPages::failureMessagesNameTheCause()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    // The slow row changes the rate before the rig is built; the other faults are set on a rig
    // already online, from the next message on.
    if (fault == QLatin1String("slow"))
        content.config.rate = 50;
    Rig rig(content);
    WAIT_ONLINE(rig);
    if (fault == QLatin1String("mute"))
        rig.instrument->setMute(true);
    else if (fault == QLatin1String("corrupt"))
        rig.instrument->corruptBulkDumpFromNow(2); // header, then the name block
    else if (fault == QLatin1String("drop-block"))
        rig.instrument->dropMessageFromNow(22); // a status answer, header, 20 blocks
    else if (fault == QLatin1String("drop-footer"))
        rig.instrument->loseMessageFromNow(51); // a status answer, header, 48 blocks, footer
    else if (fault == QLatin1String("unplug"))
        rig.instrument->unplugAfterBytesFromNow(300);
    // Starting the receive by keyboard from this button is what lets the end check where the focus
    // goes afterwards.
    QWidget *receive = rig.recall()->receiveButton();
    // Offscreen, the window has to be made active for setFocus and key clicks to reach the button.
    QApplication::setActiveWindow(receive->window());
    receive->setFocus(Qt::TabFocusReason);
    QTest::keyClick(receive, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    QCOMPARE(rig.editor->messageView()->text(), message);
    // A receive leaves Auto Sync alone.
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 1);
    // Once the message goes, the keyboard is back where the transfer began or, the link being
    // down a while after a failure, on along the Tab order: never on a hidden overlay.
    WAIT_IDLE(rig);
    // Escape is sent to whatever has the focus, which dismisses the message.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(rig.editor->messageView()->isHidden());
    QWidget *focus = QApplication::focusWidget();
    // Visible and enabled together keep the focus off the hidden overlay and off controls disabled
    // while the link is down.
    QVERIFY(focus && focus->isVisible() && focus->isEnabled());
}

void TestPages::slowReceiveShowsProgress()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    // The rate is what the virtual link passes per second, so the comment's two seconds follow
    // from the demo performance's size.
    content.config.rate = 2000; // the demo performance takes about two seconds
    Rig rig(content);
    WAIT_ONLINE(rig);
    BusyOverlay *busy = rig.editor->busyOverlay();
    QTest::mouseClick(rig.recall()->receiveButton(), Qt::LeftButton);
    // The overlay shows as soon as the click starts the receive.
    QVERIFY(busy->isVisible());
    QCOMPARE(busy->cursor().shape(), Qt::WaitCursor);
    QVERIFY(busy->shownText().isEmpty()); // nothing for the first second
    // Matches texts such as "Receiving... 3 kB"; the captured count has to reach 1 before the wait
    // ends.
    const QRegularExpression progress(QStringLiteral("^Receiving\\.\\.\\. ([0-9]+) kB$"));
    QTRY_VERIFY_WITH_TIMEOUT(progress.match(busy->shownText()).hasMatch() &&
                                 progress.match(busy->shownText()).captured(1).toInt() >= 1,
                             kWaitMs);
    // On the panel, in the window's colours.
    QVERIFY(WidgetPixels::countColor(WidgetPixels::painted(busy), Qt::white) > 20);
    WAIT_IDLE(rig);
    // When the receive ends, the overlay and its text go and the received name is on the page.
    QVERIFY(!busy->isVisible());
    QVERIFY(busy->shownText().isEmpty());
    QVERIFY(!rig.recall()->nameLabel()->text().isEmpty());
}

void TestPages::receiveProgressNeverSaysNothingCame()
{
    // So slow that less than half a kilobyte has come when the progress first shows.
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    // At 150 the first shown progress comes before a whole kilobyte, so a count would read 0 kB.
    content.config.rate = 150;
    Rig rig(content);
    WAIT_ONLINE(rig);
    BusyOverlay *busy = rig.editor->busyOverlay();
    QTest::mouseClick(rig.recall()->receiveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!busy->shownText().isEmpty(), kWaitMs);
    // Under a kilobyte the text leaves out the count altogether, rather than saying 0 kB.
    QCOMPARE(busy->shownText(), QStringLiteral("Receiving..."));
}

void TestPages::loadNamingAnAbsentInstrumentSaysSo()
{
    // The file's instrument is not here: the one in use is let go, and the window says why.
    Rig rig;
    WAIT_ONLINE(rig);
    // The file is written here by hand, so the library names an instrument the virtual one does
    // not answer as.
    const QString file = m_environment.filePath(QStringLiteral("Elsewhere.QLB"));
    QFile library(file);
    QVERIFY(library.open(QIODevice::WriteOnly));
    library.write(LibraryFixtures::container(
        LibraryFixtures::namedRecords("From Elsewhere", 0x01000000, 0x01030000, "VESPERA-2")));
    library.close();
    // The load succeeds even though the named instrument is absent; only the choice of instrument
    // is dropped, to index 0.
    QVERIFY(rig.model->loadLibrary(file));
    QCOMPARE(rig.model->currentDeviceIndex(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    QCOMPARE(rig.editor->messageView()->text(),
             QStringLiteral("The file names the instrument \"VESPERA-2\", which is not connected, so no "
                            "instrument is chosen now."));
}

void TestPages::tilesFollowTheList()
{
    Rig rig;
    WAIT_ONLINE(rig);
    // Page 1 of the tab view is the song import page.
    rig.tabs()->selectPage(1);
    SongImportView *page = rig.songs();
    const QVector<StoredSong> demo = demoSongs();
    // Waits until the model holds as many entries as the demo songs the virtual instrument serves.
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->songList().size(), demo.size(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(page->tile(0)->isVisible(), kWaitMs);
    const QList<SongList::Entry> songs = rig.model->songList();
    for (int i = 0; i < SongImportView::kTileCount; ++i) {
        // A tile shows exactly when a song stands at its index, and its text is that song's name
        // in the list's order.
        QCOMPARE(page->tile(i)->isVisible(), i < songs.size());
        if (i < songs.size())
            QCOMPARE(page->tile(i)->text(), songs.at(i).name);
    }
    // Tiles are 255 by 53 and placed 59 apart down a column from a 10 pixel margin; the fourth
    // tile's top is 10 + 59 * 3 = 187.
    QCOMPARE(page->tile(3)->geometry(), QRect(10, 10 + 59 * 3, 255, 53));
    QVERIFY(page->sortSelector()->isEnabled());
    QVERIFY(page->listView()->isListEnabled());

    // Offline every tile goes and the controls are disabled.
    rig.model->selectDevice(0);
    for (int i = 0; i < SongImportView::kTileCount; ++i)
        QVERIFY(!page->tile(i)->isVisible());
    QVERIFY(!page->sortSelector()->isEnabled());
    QVERIFY(!page->updateButton()->isEnabled());
    QVERIFY(!page->listView()->isListEnabled());
    QVERIFY(!page->listView()->horizontalScrollBar()->isEnabled());
}

void TestPages::tilesShowNoHiddenCharacters()
{
    // A name that would read backwards or across lines shows as the exported file is named.
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    // Only two songs are kept, each name carrying characters that change how text is laid out.
    content.songs.resize(2);
    content.songs[0].name = QByteArray("\xe2\x80\xaegpj.exe");
    content.songs[1].name = QByteArray("Two\xe2\x80\xa8Lines\x07");
    Rig rig(content);
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    SongImportView *page = rig.songs();
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->songList().size(), 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(page->tile(1)->isVisible(), kWaitMs);
    // The names are sorted before comparing so the check does not depend on which tile each song
    // lands in.
    QStringList shown{page->tile(0)->text(), page->tile(1)->text()};
    shown.sort();
    // The expected texts are the names with those characters left out.
    QCOMPARE(shown, (QStringList{QStringLiteral("TwoLines"), QStringLiteral("gpj.exe")}));
}

void TestPages::tilesAtMost128_data()
{
    QTest::addColumn<int>("songs");
    QTest::addColumn<int>("visible");
    QTest::newRow("128 fill every tile") << 128 << 128;
    // One song over the tile count hides every tile rather than showing a cut list.
    QTest::newRow("129 leave the tiles as they were") << 129 << 0;
}

void TestPages::tilesAtMost128()
{
    QFETCH(int, songs);
    QFETCH(int, visible);
    Rig rig(contentWith(numberedSongs(songs)));
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->songList().size(), songs, kWaitMs);
    WAIT_IDLE(rig);
    int shown = 0;
    for (int i = 0; i < SongImportView::kTileCount; ++i)
        shown += rig.songs()->tile(i)->isVisible() ? 1 : 0;
    QCOMPARE(shown, visible);
    if (visible == 128) {
        // The strip is as wide as its 32 columns, and the scroll bar reaches the last one.
        QWidget *content = rig.songs()->listView()->contentWidget();
        // 128 tiles fill 32 columns of 4; with columns 261 apart the strip is 10 + 261 * 31 + 255
        // + 10 = 8366 wide.
        QCOMPARE(content->width(), 10 + 261 * 31 + 255 + 10);
        QScrollBar *bar = rig.songs()->listView()->horizontalScrollBar();
        // The bar's range is exactly the strip's width beyond the viewport, so its end shows the
        // last column's right margin.
        QCOMPARE(bar->maximum(), content->width() - rig.songs()->listView()->viewport()->width());
        bar->setValue(bar->maximum());
        // At the bar's maximum the strip is moved left by that maximum.
        QCOMPARE(content->x(), -bar->maximum());
    }
}

void TestPages::songListHasNoBand_data()
{
    QTest::addColumn<int>("songs");
    // Rows 1, 4 and 128 cover a part-filled column, one full column, and every tile.
    QTest::newRow("1") << 1;
    QTest::newRow("4") << 4;
    QTest::newRow("128") << 128;
}

void TestPages::songListHasNoBand()
{
    QFETCH(int, songs);
    Rig rig(contentWith(numberedSongs(songs)));
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->songList().size(), songs, kWaitMs);
    WAIT_IDLE(rig);
    SongItemListView *list = rig.songs()->listView();
    // The strip reaches down to the scroll bar: 268 less the bar's 18.
    QCOMPARE(list->contentWidget()->height(), 250);
    const QImage image = WidgetPixels::painted(list);
    // Just above the scroll bar: the strip's black, not the list's grey.
    QCOMPARE(image.pixelColor(600, 248), QColor(Qt::black));
    QCOMPARE(image.pixelColor(600, 252), QColor(37, 37, 37));
    // The bottom row's tile is whole, its lower border included.
    const int rows = qMin(songs, 4);
    // The bottom row's last pixel line; with 4 rows it is 10 + 59 * 3 + 53 - 1 = 239, with 1 row
    // it is 62.
    const int bottom = 10 + 59 * (rows - 1) + 53 - 1;
    // That line must be in the tile border's colour, so the tile is not clipped by the strip.
    QCOMPARE(image.pixelColor(100, bottom), QColor(59, 78, 87));
}

void TestPages::emptySongListSaysSo()
{
    // An instrument with no songs at all.
    Rig rig(contentWith({}));
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    TextLabel *line = rig.songs()->emptyListLine();
    QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), kWaitMs);
    QCOMPARE(line->text(), QStringLiteral("No songs on the instrument."));
    // More than 20 pixels of this colour in the painted list shows the line is drawn, not only
    // marked visible.
    QVERIFY(WidgetPixels::countColor(WidgetPixels::painted(rig.songs()->listView()), QColor(107, 205, 253)) >
            20);
    // Offline there is no list to speak of.
    rig.model->selectDevice(0);
    // The line hides once the instrument is dropped.
    QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), kWaitMs);
}

void TestPages::sortSelectorClicks_data()
{
    QTest::addColumn<QList<int>>("clicks"); // button indexes: 0 Name, 1 Date, 2 Number
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("texts");
    // An arrow added after the chosen button's name shows the order's direction.
    const QString up = QStringLiteral(" \u2191");
    const QString down = QStringLiteral(" \u2193");
    QTest::newRow("start") << QList<int>() << 0
                           << QStringList{QStringLiteral("Name") + down, QStringLiteral("Date"),
                                          QStringLiteral("Number")};
    // Clicking the button already chosen turns its order around: mode 0 becomes 1.
    QTest::newRow("Name once more") << QList<int>{0} << 1
                                    << QStringList{QStringLiteral("Name") + up, QStringLiteral("Date"),
                                                   QStringLiteral("Number")};
    // A second click on the same button turns it back, to mode 0.
    QTest::newRow("Name twice more") << QList<int>{0, 0} << 0
                                     << QStringList{QStringLiteral("Name") + down, QStringLiteral("Date"),
                                                    QStringLiteral("Number")};
    // A new button starts in its down order: Date gives mode 2.
    QTest::newRow("Date") << QList<int>{1} << 2
                          << QStringList{QStringLiteral("Name"), QStringLiteral("Date") + down,
                                         QStringLiteral("Number")};
    QTest::newRow("Date twice") << QList<int>{1, 1} << 3
                                << QStringList{QStringLiteral("Name"), QStringLiteral("Date") + up,
                                               QStringLiteral("Number")};
    // Number after Date starts Number in its down order, mode 4, whatever Date's last order was.
    QTest::newRow("Number after Date")
        << QList<int>{1, 2} << 4
        << QStringList{QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Number") + down};
}

void TestPages::sortSelectorClicks()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, mode);
    QFETCH(QStringList, texts);
    // The three songs have names and second arguments in different orders, so a name order and an
    // order by that value differ.
    QVector<StoredSong> songs = {song(1, 30, "Bravo", QByteArray()), song(2, 10, "Alpha", QByteArray()),
                                 song(3, 20, "Charlie", QByteArray())};
    Rig rig(contentWith(songs));
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->songList().size(), 3, kWaitMs);
    WAIT_IDLE(rig);
    SortSelector *selector = rig.songs()->sortSelector();
    for (const int click : clicks)
        QTest::mouseClick(selector->button(click), Qt::LeftButton);
    QCOMPARE(rig.model->sortMode(), mode);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(selector->button(i)->text(), texts.at(i));
        // Each button covers two modes, so the checked one is mode / 2; mode 3, for example,
        // checks button 1, Date.
        QCOMPARE(selector->button(i)->isChecked(), i == mode / 2);
    }
    // The tiles show the list in its new order.
    const QList<SongList::Entry> list = rig.model->songList();
    // The tiles are compared to the model's list after sorting, so they must follow the new order
    // too.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rig.songs()->tile(i)->text(), list.at(i).name);
}

void TestPages::updateButtonAsksForTheList()
{
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.songs()->tile(0)->isVisible(), kWaitMs);
    WAIT_IDLE(rig);
    // Clearing the recorder after the first list has come in leaves only what the click starts.
    rig.recorder.states.clear();
    QTest::mouseClick(rig.songs()->updateButton(), Qt::LeftButton);
    // The click records state 4; the final WAIT_IDLE lets that transfer end before the rig is
    // destroyed.
    QVERIFY(rig.recorder.states.contains(4));
    WAIT_IDLE(rig);
}

void TestPages::pressBeyondTheSongsStartsNothing()
{
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.songs()->tile(0)->isVisible(), kWaitMs);
    WAIT_IDLE(rig);
    // The default rig has fewer songs than this index, so the tile has no song behind it.
    SongItemWidget *beyond = rig.songs()->tile(10);
    // Shown by hand, as a tile left from a longer list would still be.
    beyond->show(); // a tile left over from a longer list
    rig.recorder.states.clear();
    QTest::mousePress(beyond, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseRelease(beyond, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Neither a transfer nor a wait cursor follows a press on a tile with no song.
    QVERIFY(rig.recorder.states.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

void TestPages::dragOnlyWhenReadyAndOncePerPress()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    Rig rig(content);
    WAIT_ONLINE(rig);
    // The page under test is a watched one, put where the tab view's page is.
    auto page =
        std::make_unique<WatchedSongImportView>(rig.tabs(), rig.model.get(), rig.editor->messageView());
    // Both pages are hidden so the watched page is the only one showing in that place.
    rig.tabs()->page(1)->hide();
    rig.tabs()->page(0)->hide();
    page->show();
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->songList().size(), content.songs.size(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(page->tile(0)->isVisible(), kWaitMs);
    WAIT_IDLE(rig);

    SongItemWidget *tile = page->tile(0);
    const QPoint press(30, 20);
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, press);
    // The press asks for the song's file at once, and the wait cursor covers the time until it is
    // written.
    QVERIFY(page->isWaitCursorShown());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Before the file is ready a move starts nothing.
    dragMove(page.get(), tile, press + QPoint(40, 0));
    QCOMPARE(page->drags.size(), 0);
    // Once the file is ready the wait cursor is gone, application-wide too.
    QTRY_VERIFY_WITH_TIMEOUT(page->isSongFileReady(), kWaitMs);
    QVERIFY(!page->isWaitCursorShown());
    QVERIFY(!QApplication::overrideCursor());

    // One pixel from the press stays under the start distance, so still no drag.
    dragMove(page.get(), tile, press + QPoint(1, 0)); // within the start distance
    QCOMPARE(page->drags.size(), 0);
    // The 40 pixel move starts the one drag; the 80 pixel move after it in the same press starts
    // no second.
    dragMove(page.get(), tile, press + QPoint(40, 0));
    dragMove(page.get(), tile, press + QPoint(80, 5));
    QCOMPARE(page->drags.size(), 1);
    const QString path = rig.model->lastExportPath();
    // The drag carries only the file the export wrote, as a local file URL.
    QCOMPARE(page->drags.first(), QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(QFileInfo::exists(path));
    // The hot spot is the press point within the tile, so the image is held where it was grabbed.
    QCOMPARE(page->hotSpots.first(), press);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, press + QPoint(80, 5));
    // After the release a move is no longer part of a press, so the count stays at one.
    dragMove(page.get(), tile, press + QPoint(120, 5));
    QCOMPARE(page->drags.size(), 1);
}

void TestPages::dragOfANameWithHashAndPercent()
{
    // A name carrying '#', '%' and '?' that a URL would read as fragment, escape or query.
    Rig rig(contentWith({song(7, 1, "Groove #2 50% ?", smallSongData("Groove #2 50% ?"))}));
    WAIT_ONLINE(rig);
    auto page =
        std::make_unique<WatchedSongImportView>(rig.tabs(), rig.model.get(), rig.editor->messageView());
    rig.tabs()->page(0)->hide();
    page->show();
    QTRY_VERIFY_WITH_TIMEOUT(page->tile(0)->isVisible(), kWaitMs);
    WAIT_IDLE(rig);
    QTest::mousePress(page->tile(0), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    QTRY_VERIFY_WITH_TIMEOUT(page->isSongFileReady(), kWaitMs);
    // (90, 20) is 60 pixels from the press, past the start distance, so one drag starts.
    dragMove(page.get(), page->tile(0), QPoint(90, 20));
    QCOMPARE(page->drags.size(), 1);
    const QUrl url = page->drags.first().first();
    QVERIFY(url.isLocalFile());
    // The file name keeps "#2 50%" after the round trip through the URL, so the URL was built from
    // a local path, not from text.
    QVERIFY2(QFileInfo(url.toLocalFile()).fileName().contains(QStringLiteral("#2 50%")),
             qPrintable(url.toString()));
    QCOMPARE(url.toLocalFile(), rig.model->lastExportPath());
    QVERIFY(QFileInfo::exists(url.toLocalFile()));
}

void TestPages::emptySongAsksForTheListAgain()
{
    // The first song has no data, the second has a small song.
    Rig rig(contentWith({song(1, 1, "Empty", QByteArray()), song(2, 2, "Full", smallSongData("Full"))}));
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.songs()->tile(0)->isVisible(), kWaitMs);
    WAIT_IDLE(rig);
    // The list's first entry is the empty song, so the press below is on it.
    QCOMPARE(rig.songs()->tile(0)->text(), QStringLiteral("Empty"));
    rig.recorder.states.clear();
    // The press is the one that would export the song; no drag follows.
    QTest::mousePress(rig.songs()->tile(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The song's data, then, once idle, the list again.
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.states.contains(4), kWaitMs);
    // The first state recorded after the press is 5, the song data request, and state 4 comes
    // later.
    QCOMPARE(rig.recorder.states.first(), 5);
    QVERIFY(!rig.songs()->isSongFileReady());
    // An empty song shows no message and leaves no file ready.
    QVERIFY(!rig.editor->messageView()->isVisible());
    QTest::mouseRelease(rig.songs()->tile(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    WAIT_IDLE(rig);
    QVERIFY(!QApplication::overrideCursor());
}

void TestPages::unusableSongIsReported()
{
    // Data that is not a song.
    Rig rig(contentWith({song(1, 1, "Broken", QByteArray("not a song at all"))}));
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.songs()->tile(0)->isVisible(), kWaitMs);
    WAIT_IDLE(rig);
    QTest::mousePress(rig.songs()->tile(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    // The export fails with a message and no file is ready, and the wait cursor has been taken
    // away.
    QCOMPARE(rig.editor->messageView()->text(), QStringLiteral("Song import error."));
    QVERIFY(!rig.songs()->isSongFileReady());
    QVERIFY(!QApplication::overrideCursor());
    QTest::mouseRelease(rig.songs()->tile(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
}

void TestPages::listIsRequestedWhenTheLinkComesOnline()
{
    Rig rig;
    WAIT_ONLINE(rig);
    // Offline before the song page is opened, so the page opens without a list.
    rig.model->selectDevice(0);
    rig.tabs()->selectPage(1);
    WAIT_IDLE(rig);
    rig.recorder.states.clear();
    // Choosing the instrument brings the link online; the page asks for the list then, from
    // the event loop rather than from inside the notification.
    rig.model->selectDevice(1);
    WAIT_ONLINE(rig);
    // State 4 among the recorded states shows the page asked for the list by itself, and the tiles
    // follow.
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.states.contains(4), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rig.songs()->tile(0)->isVisible(), kWaitMs);
}

void TestPages::setupWithoutInstrument()
{
    // With false as the rig's second argument, the list offers only "No Assign".
    Rig rig(VirtualInstrumentContent::builtIn(), false);
    rig.tabs()->selectPage(2);
    DeviceSelector *selector = rig.setup()->deviceSelector();
    QCOMPARE(selector->listWidget()->count(), 1);
    QCOMPARE(selector->listWidget()->item(0)->text(), QStringLiteral("No Assign"));
    QCOMPARE(selector->currentText(), QStringLiteral("No Assign"));
    // With no instrument the firmware line stays empty and no message shows.
    QCOMPARE(rig.setup()->firmwareValue()->text(), QString());
    QVERIFY(!rig.setup()->messageLabel()->isVisible());
}

void TestPages::setupChoosingNoAssign()
{
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(2);
    SettingsView *page = rig.setup();
    // The firmware version shows once the rig's instrument has answered.
    QTRY_COMPARE_WITH_TIMEOUT(page->firmwareValue()->text(), QStringLiteral("1.20.0"), kWaitMs);
    DeviceSelector *selector = page->deviceSelector();
    QCOMPARE(selector->currentText(), QStringLiteral("VESPERA"));

    QTest::mouseClick(selector, Qt::LeftButton);
    QVERIFY(selector->isListShown());
    DeviceListWidget *list = selector->listWidget();
    QVERIFY(list->isVisible());
    // The list opens just below the box: its top left in the window equals the box's point 32
    // pixels down.
    QCOMPARE(list->mapTo(rig.window.get(), QPoint(0, 0)), selector->mapTo(rig.window.get(), QPoint(0, 32)));
    const QRect row0 = list->visualItemRect(list->item(0));
    // Clicking row 0's middle in the viewport chooses that row, "No Assign".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row0.center());
    QVERIFY(!selector->isListShown());
    // That closes the list and drops the link at once; the firmware line empties afterwards.
    QCOMPARE(rig.connection(), 0);
    QCOMPARE(selector->currentText(), QStringLiteral("No Assign"));
    QVERIFY(!page->messageLabel()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(page->firmwareValue()->text(), QString(), kWaitMs);
}

void TestPages::setupPortOpenError()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    // The instrument's port fails to open, so the link stays at 1.
    content.config.openFails = true;
    Rig rig(content);
    rig.tabs()->selectPage(2);
    QCOMPARE(rig.connection(), 1);
    TextLabel *message = rig.setup()->messageLabel();
    QVERIFY(message->isVisible());
    QCOMPARE(message->text(), QStringLiteral("Port open error."));
    QCOMPARE(message->textColor(), QColor(Qt::red));
    // The red message is placed below the firmware value.
    QVERIFY(message->geometry().top() > rig.setup()->firmwareValue()->geometry().bottom());
}

void TestPages::setupReselectingTheSameInstrument()
{
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(2);
    DeviceSelector *selector = rig.setup()->deviceSelector();
    // recorder.selections counts the selections the model makes; only changes from this value
    // matter.
    const int before = rig.recorder.selections;
    selector->showList(true);
    // showList(true) comes first, as choose() is used from an open list.
    selector->choose(1); // the instrument already chosen, online: nothing
    QCOMPARE(rig.recorder.selections, before);
    QCOMPARE(rig.connection(), 2);

    // Not ready: the same choice tries again.
    rig.instrument->setBusy(true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.connection(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.setup()->messageLabel()->text(), QStringLiteral("Busy"), kWaitMs);
    selector->showList(true);
    selector->choose(1);
    // With the link not ready, the same choice counts as a new selection.
    QCOMPARE(rig.recorder.selections, before + 1);
    rig.instrument->setBusy(false);
    WAIT_ONLINE(rig);
    // Online again, the message hides.
    QVERIFY(!rig.setup()->messageLabel()->isVisible());
}

void TestPages::setupUnplugClosesTheList()
{
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(2);
    DeviceSelector *selector = rig.setup()->deviceSelector();
    // The instrument and "No Assign" are listed.
    QCOMPARE(selector->listWidget()->count(), 2);
    QTest::mouseClick(selector, Qt::LeftButton);
    QVERIFY(selector->isListShown());
    rig.instrument->unplug();
    // Unplugging closes the open list and leaves only "No Assign".
    QTRY_VERIFY_WITH_TIMEOUT(!selector->isListShown(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(selector->listWidget()->count(), 1, kWaitMs);
    QCOMPARE(selector->listWidget()->item(0)->text(), QStringLiteral("No Assign"));
    // The box still names the instrument that was chosen, dimmed, rather than nothing.
    QCOMPARE(selector->currentIndex(), -1);
    // More than 20 pixels of the dimmed grey show the kept name is painted.
    QVERIFY(WidgetPixels::countColor(WidgetPixels::painted(selector), QColor(116, 116, 116)) > 20);
    // A screen reader hears the same name.
    QCOMPARE(QAccessible::queryAccessibleInterface(selector)->text(QAccessible::Value),
             QStringLiteral("VESPERA"));
}

void TestPages::tilesByKeyboardToTheClipboard()
{
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    SongImportView *page = rig.songs();
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->songList().size(), 3, kWaitMs);
    WAIT_IDLE(rig);
    SongItemListView *list = page->listView();
    // When the list has come in, the keyboard is on the song list view and tile 0 is current.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    QCOMPARE(page->currentTile(), 0);
    // The arrows walk the tiles down the column and stop at its ends.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(page->currentTile(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(page->currentTile(), 1);
    QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(page->tile(1));
    // Each tile is a list item to a screen reader, named by its song and marked focused when
    // current.
    QCOMPARE(tile->role(), QAccessible::ListItem);
    QCOMPARE(tile->text(QAccessible::Name), rig.model->songList().at(1).name);
    QVERIFY(tile->state().focused);

    // Return exports the song; Ctrl+C then puts its file on the clipboard, as the drag would.
    QGuiApplication::clipboard()->clear();
    // Return starts the export the press would.
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(page->isSongFileReady(), kWaitMs);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasUrls());
    QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(rig.model->lastExportPath())});
    // The exported file carries the .mid ending.
    QVERIFY(QFileInfo(data->urls().first().toLocalFile()).fileName().endsWith(QLatin1String(".mid")));
    // Another tile chosen since: nothing of it is on the clipboard until it is exported.
    QGuiApplication::clipboard()->clear();
    // Down makes tile 2 current; it has no exported file yet.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *after = QGuiApplication::clipboard()->mimeData();
    // The clipboard is either empty or has no URLs, so the earlier file is not put there for the
    // new tile.
    QVERIFY(!after || !after->hasUrls());
}

void TestPages::updateKeyFollowsTheButton()
{
    Rig rig;
    WAIT_ONLINE(rig);
    // WAIT_IDLE after going online lets the first list request end, so F5 starts its own.
    WAIT_IDLE(rig);
    // F5 asks for the list from any page, as the button on the song page would.
    rig.recorder.states.clear();
    // F5 is sent to the window, not the song page, and the state it sets is read at once.
    QTest::keyClick(rig.window.get(), Qt::Key_F5);
    QCOMPARE(rig.state(), int(kSongListReceive));
    WAIT_IDLE(rig);
    // While busy, or without an instrument, the button takes no click: nor the key.
    rig.model->setIntCurrent(kCommunicationState, int(kPerformanceReceive));
    QTest::keyClick(rig.window.get(), Qt::Key_F5);
    QCOMPARE(rig.state(), int(kPerformanceReceive));
    rig.model->setIntCurrent(kCommunicationState, 0);
    rig.model->selectDevice(0);
    // Offline, the key only counts once the button has turned disabled, so the wait comes first.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.songs()->updateButton()->isEnabled(), kWaitMs);
    QTest::keyClick(rig.window.get(), Qt::Key_F5);
    QCOMPARE(rig.state(), 0);
}

void TestPages::wholeTaskByKeyboard()
{
    Rig rig;
    WAIT_ONLINE(rig);
    QWidget *window = rig.window.get();
    // Each key goes to whatever has the focus at that moment, as a user's key would.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    // Recall: from the first tab back past the switch to the receive button (the send button
    // waits for a performance), Return receives.
    rig.tabs()->tabButton(0)->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    // Backtab passes the disabled Send button, so after the switch comes Receive.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rig.recall()->autoButton()));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(rig.recall()->receiveButton()));
    key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.recall()->nameLabel()->text().isEmpty(), kWaitMs);
    WAIT_IDLE(rig);
    // Save: the name typed into the field, Return saves.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    FileView *page = rig.tabs()->fileView();
    QCOMPARE(page->mode(), FileView::SaveMode);
    // The location is set by hand so the saved file lands in the test folder.
    page->locationField()->setText(m_environment.path());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->nameField()));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed"));
    // Typed text puts the name field into editing, so Return acts on the name.
    QVERIFY(page->nameField()->isEditing());
    key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_environment.filePath(QStringLiteral("Typed.QLB"))), kWaitMs);
    // The window title takes the saved file name.
    QCOMPARE(rig.window->windowTitle(), QStringLiteral("Typed.QLB - ") + ProgramIdentity::kApplication);
}

void TestPages::focusAfterKeyboardLoad_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<bool>("autoSync");
    QTest::addColumn<QString>("file");
    // The rows differ in the library's named instrument, Auto Sync and the file typed.
    QTest::newRow("sent with Auto Sync") << QByteArray("VESPERA") << true << QStringLiteral("Typed.QLB");
    QTest::newRow("Auto Sync off") << QByteArray("VESPERA") << false << QStringLiteral("Typed.QLB");
    QTest::newRow("absent instrument") << QByteArray("VESPERA-2") << true << QStringLiteral("Typed.QLB");
    // Missing.QLB is never written, so this load is refused.
    QTest::newRow("refused") << QByteArray("VESPERA") << true << QStringLiteral("Missing.QLB");
}

void TestPages::focusAfterKeyboardLoad()
{
    // Alt+4, a typed name, Return: whatever follows (a send under the busy overlay, a message),
    // the focus ends on a control that shows, and typing on reaches nothing hidden.
    QFETCH(QByteArray, device);
    QFETCH(bool, autoSync);
    QFETCH(QString, file);
    // Written before the rig starts, for every row; the refused row just does not name it.
    QFile library(m_environment.filePath(QStringLiteral("Typed.QLB")));
    QVERIFY(library.open(QIODevice::WriteOnly));
    library.write(
        LibraryFixtures::container(LibraryFixtures::namedRecords("Typed", 0x01000000, 0x01030000, device)));
    library.close();
    Rig rig;
    WAIT_ONLINE(rig);
    // Set on the model before the load, so a row without Auto Sync loads without a send.
    rig.model->setIntCurrent(kAutomaticSendReceive, autoSync ? 1 : 0);
    // Alt+4 opens the file page in load mode.
    QTest::keyClick(rig.window.get(), Qt::Key_4, Qt::AltModifier);
    FileView *page = rig.tabs()->fileView();
    QCOMPARE(page->mode(), FileView::LoadMode);
    page->locationField()->setText(m_environment.path());
    // The field is emptied so the typed text is all of the name.
    page->nameField()->setText(QString());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->nameField()));
    QTest::keyClicks(QApplication::focusWidget(), file);
    QVERIFY(page->nameField()->isEditing());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // WAIT_IDLE lets any send the load started end before the focus is checked.
    WAIT_IDLE(rig);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && QApplication::focusWidget()->isVisible(),
                             kWaitMs);
    QWidget *focus = QApplication::focusWidget();
    // The check types on, so the text has to reach a shown control.
    QTest::keyClicks(focus, QStringLiteral("xyz"));
    // The name field is no longer editing, so the typing did not go back into it.
    QVERIFY(!page->nameField()->isEditing());
    QVERIFY(focus->isVisible());
}

void TestPages::focusAfterUnplugDuringExport()
{
    // The tiles go with the link; the focus does not stay on one of them.
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    SongImportView *page = rig.songs();
    QTRY_COMPARE_WITH_TIMEOUT(rig.model->songList().size(), 3, kWaitMs);
    WAIT_IDLE(rig);
    // Once the list has come in the list view has the focus, where Return goes below.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->listView()));
    // The link drops after 100 more bytes, during the export Return starts.
    rig.instrument->unplugAfterBytesFromNow(100);
    QTest::keyClick(page->listView(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    WAIT_IDLE(rig);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(rig.editor->messageView()->isHidden());
    // Once the message goes, the focus lands on a shown, enabled control.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && QApplication::focusWidget()->isVisible() &&
                                 QApplication::focusWidget()->isEnabled(),
                             kWaitMs);
    // The broken export leaves no file ready.
    QVERIFY(!page->isSongFileReady());
    // Nor does a screen reader hear a tile that has gone as the one in focus.
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *tile = QAccessible::queryAccessibleInterface(page->tile(i));
        // Every tile is hidden after the unplug, and none is still reported as focused.
        QVERIFY(!page->tile(i)->isVisible());
        QVERIFY2(!tile->state().focused, qPrintable(QString::number(i)));
    }
}

void TestPages::songButtonsLookDisabledOffline()
{
    // Once the link drops, the sort buttons and "Update Song List" take no clicks, and look it.
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(1);
    SongImportView *page = rig.songs();
    WAIT_IDLE(rig);
    // Update and the three sort buttons.
    QList<QWidget *> buttons{page->updateButton()};
    for (int i = 0; i < 3; ++i)
        buttons << page->sortSelector()->button(i);
    // As the window shows them, over the page's ground.
    const auto shown = [&rig](QWidget *button) {
        // Grabbed from the window at the button's place, so what is behind the button counts too.
        return rig.window->grab(QRect(button->mapTo(rig.window.get(), QPoint()), button->size())).toImage();
    };
    QList<QImage> online;
    for (QWidget *button : buttons) {
        QVERIFY(button->isEnabled());
        // Online images taken before the unplug, in the buttons' order.
        online << shown(button);
    }
    rig.instrument->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!page->updateButton()->isEnabled(), kWaitMs);
    // Every pixel is at most as bright as before, and the whole clearly darker.
    const auto brightness = [](const QImage &image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        return sum;
    };
    for (int i = 0; i < buttons.size(); ++i) {
        QVERIFY(!buttons.at(i)->isEnabled());
        const QImage offline = shown(buttons.at(i));
        // Offline must be under 80% of online's sum of grey levels: offline * 10 < online * 8.
        QVERIFY2(brightness(offline) * 10 < brightness(online.at(i)) * 8, qPrintable(QString::number(i)));
    }
}

namespace {

// The one folder a backup made in folder, or an empty string.
QString backupIn(const QString &folder)
{
    // Folders only, whose names start "VESPERA Backup ".
    const QStringList found = QDir(folder).entryList({QStringLiteral("VESPERA Backup *")}, QDir::Dirs);
    // Exactly one match gives its path; none or two or more give an empty string.
    return found.size() == 1 ? QDir(folder).filePath(found.constFirst()) : QString();
}

} // namespace

void TestPages::backUpFromSetup()
{
    Rig rig;
    WAIT_ONLINE(rig);
    const QString target = m_environment.filePath(QStringLiteral("backups"));
    QVERIFY(QDir().mkpath(target));
    QString offered;
    // The first chooser notes the folder offered and answers target; the second, for restores, is
    // nullptr.
    rig.editor->backupFlow()->setChoosers(
        [&](const QString &start) {
            offered = start;
            return target;
        },
        nullptr);
    rig.tabs()->selectPage(2);
    SettingsView *setup = rig.setup();
    QVERIFY(setup->backUpButton()->isEnabled());
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(setup->backUpButton());
    QCOMPARE(button->role(), QAccessible::Button);
    // The button reads as "Back Up..." to a screen reader.
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Back Up..."));
    // By keyboard: from the instrument chooser, Tab, then Space.
    setup->deviceSelector()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(setup->backUpButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    const QString folder = backupIn(target);
    // A finished backup has a folder without the ".partial" ending.
    QVERIFY(!folder.isEmpty() && !folder.endsWith(QLatin1String(".partial")));
    QVERIFY2(rig.editor->messageView()->text().startsWith(QStringLiteral("The backup is complete:")),
             qPrintable(rig.editor->messageView()->text()));
    QVERIFY(rig.editor->busyOverlay()->isHidden());
    // The backup's songs folder holds 6 files.
    QCOMPARE(QDir(folder + QStringLiteral("/songs")).entryList(QDir::Files).size(), 6);
    // The next backup starts where this one was made.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // A second backup goes into the same folder; only the folder it is offered is checked.
    QTest::mouseClick(setup->backUpButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    // The second backup is offered the folder the first went into.
    QCOMPARE(offered, target);
    // Without a link the buttons take no clicks.
    rig.instrument->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!setup->backUpButton()->isEnabled(), kWaitMs);
    // Restore takes no clicks offline too.
    QVERIFY(!setup->restoreButton()->isEnabled());
}

void TestPages::backUpCancelledByEscape()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    // At 20000 the whole backup takes about a second, long enough for Escape to come first.
    content.config.rate = 20000; // about a second for all: time to stop it
    Rig rig(content);
    WAIT_ONLINE(rig);
    const QString target = m_environment.filePath(QStringLiteral("stopped"));
    QVERIFY(QDir().mkpath(target));
    rig.editor->backupFlow()->setChoosers([&](const QString &) { return target; }, nullptr);
    rig.tabs()->selectPage(2);
    QTest::mouseClick(rig.setup()->backUpButton(), Qt::LeftButton);
    BusyOverlay *overlay = rig.editor->busyOverlay();
    QVERIFY(overlay->isVisible());
    // The overlay's Cancel has the keyboard; Escape presses it.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(overlay->cancelButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    QVERIFY2(rig.editor->messageView()->text().startsWith(QStringLiteral("The backup was stopped")),
             qPrintable(rig.editor->messageView()->text()));
    // A stopped backup leaves its folder with the ".partial" ending.
    QVERIFY(backupIn(target).endsWith(QLatin1String(".partial")));
    QVERIFY(overlay->isHidden());
}

void TestPages::restoreFromSetup_data()
{
    QTest::addColumn<int>("changedByte");
    QTest::addColumn<QString>("message");
    QTest::newRow("kept as sent") << 0
                                  << QStringLiteral(
                                         "Restored and verified. Songs stay as they are on the instrument.");
    // With 30 the instrument changes a written byte, and the message lists the blocks that differ.
    QTest::newRow("a byte changed") << 30
                                    << QStringLiteral(
                                           "The instrument kept a different performance; blocks that "
                                           "differ: 30 40 00.");
}

void TestPages::restoreFromSetup()
{
    QFETCH(int, changedByte);
    QFETCH(QString, message);
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.changeWrittenByte = changedByte;
    Rig rig(content);
    WAIT_ONLINE(rig);
    const QString target = m_environment.filePath(QStringLiteral("restore"));
    // Both rows use the same folder, and backupIn finds nothing when two backups are there, so the
    // folder is emptied first.
    QDir(target).removeRecursively();
    QVERIFY(QDir().mkpath(target));
    rig.editor->backupFlow()->setChoosers(
        [&](const QString &) { return target; },
        [&](const QString &) { return backupIn(target) + QStringLiteral("/manifest.json"); });
    rig.tabs()->selectPage(2);
    QTest::mouseClick(rig.setup()->backUpButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible(), kWaitMs);
    // The backup message is dismissed so the next visible message is the restore's.
    rig.editor->messageView()->dismiss();
    QTest::mouseClick(rig.setup()->restoreButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig.editor->messageView()->isVisible() &&
                                 rig.editor->messageView()->text() != QStringLiteral("x"),
                             kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig.editor->messageView()->text(), message, kWaitMs);
}

void TestPages::setupRepaintsWhenTheWindowIsActivated()
{
    Rig rig;
    SettingsView *page = rig.setup();
    // The count has to outlive the filter, which keeps only a pointer to it.
    int paints = 0;
    PaintCounter counter(&paints);
    page->installEventFilter(&counter);
    // Page 2 is the setup page.
    rig.tabs()->selectPage(2);
    // Shown and painted: what the activation repaints comes after.
    QTRY_VERIFY_WITH_TIMEOUT(paints > 0, kWaitMs);
    // The count is reset after the first paint, so only paints after the activation are counted.
    paints = 0;
    // What a child widget hears when its window becomes active.
    QEvent activate(QEvent::WindowActivate);
    // Sent to the page itself, as Qt sends it to each child when its window is activated.
    QApplication::sendEvent(page, &activate);
    QTRY_VERIFY_WITH_TIMEOUT(paints > 0, kWaitMs);
    // The filter is removed before counter goes out of scope.
    page->removeEventFilter(&counter);
}

void TestPages::setupListCoversTheFirmwareLine()
{
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(2);
    DeviceSelector *selector = rig.setup()->deviceSelector();
    QVERIFY(rig.setup()->firmwareValue()->isVisible());
    QTest::mouseClick(selector, Qt::LeftButton);
    QVERIFY(selector->isListShown());
    // No strip of the firmware line's black box below the open list.
    QVERIFY(!rig.setup()->firmwareValue()->isVisible());
    QTest::keyClick(selector->listWidget(), Qt::Key_Escape);
    QVERIFY(!selector->isListShown());
    QVERIFY(rig.setup()->firmwareValue()->isVisible());
}

void TestPages::setupDropDownKeys()
{
    Rig rig;
    WAIT_ONLINE(rig);
    rig.tabs()->selectPage(2);
    SettingsView *page = rig.setup();
    DeviceSelector *selector = page->deviceSelector();
    DeviceListWidget *list = selector->listWidget();
    // Where the focus was before the list opened; Escape has to bring it back here.
    QWidget *focusBefore = QApplication::focusWidget();

    // Escape closes without choosing; the focus goes back.
    QTest::mouseClick(selector, Qt::LeftButton);
    // Opening the list puts the keyboard on it.
    QCOMPARE(QApplication::focusWidget(), list);
    // Up moves the selection in the list; Escape then closes it and keeps index 1.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!selector->isListShown());
    QCOMPARE(selector->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), focusBefore);

    // A press outside the list closes it too.
    QTest::mouseClick(selector, Qt::LeftButton);
    // The press at (600, 20) is in the background view, outside the list.
    QTest::mouseClick(selector->backgroundView(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 20));
    QVERIFY(!selector->isListShown());
    QCOMPARE(selector->currentIndex(), 1);

    // Return chooses the selected row.
    QTest::mouseClick(selector, Qt::LeftButton);
    // Up moves to row 0 and Return chooses it, "No Assign", so the link goes to 0.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!selector->isListShown());
    QCOMPARE(selector->currentIndex(), 0);
    QCOMPARE(rig.connection(), 0);
}

QTEST_MAIN(TestPages)
#include "tst_pages.moc"
