#include "app/BusyOverlay.h"
#include "app/ImageResources.h"
#include "app/MainTabView.h"
#include "app/ModelEditor.h"
#include "desktop/ProgramIdentity.h"
#include "instrument/VirtualInstrument.h"
#include "model/CommunicationState.h"
#include "model/ModelMemAPI.h"
#include "songsmf/SongListEntry.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowRig.h"
#include "views/DaisyButton.h"
#include "views/MessageView.h"
#include "views/SongImportView.h"
#include "views/SongItemListView.h"
#include "views/SongItemWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <sys/stat.h>

namespace {

// What the dialogs were asked and what they answer, in place of the desktop's dialogs.
struct DialogStub
{
    QStringList starts;
    QString answer;
    SongImportView::FileDialog dialog()
    {
        return [this](QWidget *, const QString &, const QString &start) {
            starts << start;
            return answer;
        };
    }
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file replaced by a safe save is a new file.
ino_t inode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QMenu *openMenu()
{
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // Typed into only once it has the keyboard, as a person would: offscreen, its window's
    // activation would otherwise come after it closed, and leave no window active.
    if (menu && !QTest::qWaitFor([menu] { return QGuiApplication::focusWindow() == menu->windowHandle(); }))
        return nullptr;
    return menu;
}

// A right click as the window system delivers it: the press brings the context menu event.
void rightClick(QWidget *window, QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, widget->mapTo(window, at));
}

// Opens the menu the way the row says: a key on the list, or a right click on the widget.
QMenu *requestMenu(const QString &how, QWidget *window, SongItemListView *list, QWidget *clicked,
                   const QPoint &at = QPoint(30, 20))
{
    if (how == QLatin1String("Menu key"))
        QTest::keyClick(list, Qt::Key_Menu);
    else if (how == QLatin1String("Shift+F10"))
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    else
        rightClick(window, clicked, at);
    return openMenu();
}

// Right of the first column of tiles, where three songs leave the list empty.
QPoint emptyPlace(SongItemListView *list)
{
    return QPoint(list->viewport()->width() - 20, 100);
}

QAction *actionNamed(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->text().remove(QLatin1Char('&')) == name)
            return action;
    }
    return nullptr;
}

// Chooses an item: with the arrows and Return after a key opened the menu, with a click after
// a right click.
bool choose(QMenu *menu, const QString &how, const QString &name)
{
    QAction *action = menu ? actionNamed(menu, name) : nullptr;
    if (!action)
        return false;
    if (how == QLatin1String("right click")) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        return true;
    }
    for (int i = 0; i < menu->actions().size(); ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() == action) {
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
    }
    return false;
}

// The accessible names of a menu's items, as a screen reader reads them.
QStringList accessibleItems(QMenu *menu)
{
    QStringList names;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; accessible && i < accessible->childCount(); ++i) {
        QAccessibleInterface *item = accessible->child(i);
        if (item->role() != QAccessible::Separator)
            names << item->text(QAccessible::Name);
    }
    return names;
}

QStringList enabledItems(QMenu *menu)
{
    QStringList names;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            names << action->text().remove(QLatin1Char('&'));
    }
    return names;
}

const QString kSaveAs = QStringLiteral("Save As...");
const QString kCopy = QStringLiteral("Copy");
const QString kShowInFolder = QStringLiteral("Show in Folder");
const QString kExportAll = QStringLiteral("Export All Songs...");

// Takes the calls of the freedesktop file manager interface on the test's own bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &) { shown << uris; }
};

// Takes what QDesktopServices::openUrl would open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class TestSongMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void tileMenu_data();
    void tileMenu();
    void pageMenu_data();
    void pageMenu();
    void saveAsWritesTheExportedSong_data();
    void saveAsWritesTheExportedSong();
    void saveAsRefusesWhatIsNoFile_data();
    void saveAsRefusesWhatIsNoFile();
    void saveAsKeepsTheOldFileWhenTheDiskIsFull();
    void copyIsCtrlC_data();
    void copyIsCtrlC();
    void showInFolderCallsTheHook_data();
    void showInFolderCallsTheHook();
    void showInFolderAsksTheFileManager();
    void exportAllSongs_data();
    void exportAllSongs();
    void exportAllSongsReportsFailures();
    void exportAllSongsStopsWhenTheLinkFails();
    void exportAllSongsCancelledByEscape();
    void exportAllSongsIntoAMissingFolder();

private:
    // The song page of a rig that is online and idle with its list, the list in focus.
    bool showSongs(WindowRig &rig, int songs);
    QString freshFolder(const QString &name);

    TestEnvironment m_environment;
    QProcess m_bus;
};

void TestSongMenus::initTestCase()
{
    QVERIFY(m_environment.setUp());
    ImageResources::registerImages();
    // A bus of the test's own, before anything asks for the session bus: no desktop's file
    // manager is asked, and the bus starts none for the call.
    const QString socket = m_environment.filePath(QStringLiteral("bus"));
    const QString config = m_environment.filePath(QStringLiteral("bus.conf"));
    const char *busConfig =
        R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    QVERIFY(writeFile(config, QString::fromUtf8(busConfig).arg(socket).toUtf8()));
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork")});
    // Without it there is no session bus at all, as on a bare system; the test that needs one
    // says so.
    if (!m_bus.waitForStarted() || !QTest::qWaitFor([&socket] { return QFileInfo::exists(socket); }, kWaitMs))
        qWarning("dbus-daemon did not start");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket));
}

void TestSongMenus::cleanupTestCase()
{
    ImageResources::unregisterImages();
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished();
    }
}

void TestSongMenus::init()
{
    QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    settings.clear();
    QGuiApplication::clipboard()->clear();
}

bool TestSongMenus::showSongs(WindowRig &rig, int songs)
{
    const auto ready = [&] {
        return rig.editor->connectionStateWidget()->state() == 2 && rig.model->songList().size() == songs &&
               rig.state() == kCommunicationIdle && (songs == 0 || rig.songs()->tile(0)->isVisible());
    };
    rig.tabs()->selectPage(1);
    return QTest::qWaitFor(ready, kWaitMs) && QApplication::focusWidget() == rig.songs()->listView();
}

QString TestSongMenus::freshFolder(const QString &name)
{
    const QString path = m_environment.filePath(name);
    QDir(path).removeRecursively();
    return QDir().mkpath(path) ? path : QString();
}

void TestSongMenus::tileMenu_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Menu key") << QStringLiteral("Menu key");
    QTest::newRow("Shift+F10") << QStringLiteral("Shift+F10");
    QTest::newRow("right click") << QStringLiteral("right click");
}

void TestSongMenus::tileMenu()
{
    // Every item works on a song not fetched yet (it is fetched first); the menu speaks the
    // song's name and its items', and the keyboard is back on the list once it closes.
    QFETCH(QString, how);
    WindowRig rig;
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    SongItemListView *list = page->listView();
    if (how != QLatin1String("right click"))
        QTest::keyClick(list, Qt::Key_Down);
    QMenu *menu = requestMenu(how, rig.window.get(), list, page->tile(1));
    QVERIFY(menu);
    QCOMPARE(page->currentTile(), 1);
    QCOMPARE(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name),
             rig.model->songList().at(1).name);
    const QStringList all{kSaveAs, kCopy, kShowInFolder, kExportAll};
    QCOMPARE(accessibleItems(menu), all);
    QCOMPARE(enabledItems(menu), all);
    // One menu, however often it is asked for.
    QTest::keyClick(list, Qt::Key_Menu);
    QCOMPARE(openMenu(), menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!openMenu());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
}

void TestSongMenus::pageMenu_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("songs");
    QTest::addColumn<bool>("online");
    QTest::newRow("right click on the empty list") << QStringLiteral("right click") << 3 << true;
    QTest::newRow("Menu key, no songs") << QStringLiteral("Menu key") << 0 << true;
    QTest::newRow("Shift+F10, no songs") << QStringLiteral("Shift+F10") << 0 << true;
    QTest::newRow("Menu key, offline") << QStringLiteral("Menu key") << 3 << false;
    QTest::newRow("right click, offline") << QStringLiteral("right click") << 3 << false;
}

void TestSongMenus::pageMenu()
{
    // Without a current tile the page's own menu opens; it exports only what an instrument
    // online holds.
    QFETCH(QString, how);
    QFETCH(int, songs);
    QFETCH(bool, online);
    WindowRig rig(songs == 0 ? contentWith({}) : VirtualInstrumentContent::builtIn());
    QVERIFY(showSongs(rig, songs));
    SongImportView *page = rig.songs();
    if (!online) {
        rig.model->selectDevice(0);
        QTRY_VERIFY(!page->tile(0)->isVisible());
    }
    QCOMPARE(page->currentTile(), online && songs > 0 ? 0 : -1);
    SongItemListView *list = page->listView();
    list->setFocus();
    QMenu *menu = requestMenu(how, rig.window.get(), list, list->viewport(), emptyPlace(list));
    QVERIFY(menu);
    QCOMPARE(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name),
             QStringLiteral("Song Import"));
    QCOMPARE(accessibleItems(menu), QStringList{kExportAll});
    QCOMPARE(enabledItems(menu).size(), online && songs > 0 ? 1 : 0);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!openMenu());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
}

void TestSongMenus::saveAsWritesTheExportedSong_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("Menu key, new file") << QStringLiteral("Menu key") << QByteArray() << false;
    QTest::newRow("right click, over a larger file")
        << QStringLiteral("right click") << QByteArray(100000, 'x') << false;
    QTest::newRow("Shift+F10, through a link") << QStringLiteral("Shift+F10") << QByteArray("old") << true;
}

void TestSongMenus::saveAsWritesTheExportedSong()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, before);
    QFETCH(bool, throughLink);
    DialogStub dialog;
    WindowRig rig;
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setSaveFileDialog(dialog.dialog());
    const QString folder = freshFolder(QStringLiteral("saved"));
    const QString target = folder + QStringLiteral("/Chosen.mid");
    // A link chosen is followed: the file it leads to takes the song, and the link stays.
    const QString written = throughLink ? folder + QStringLiteral("/Real.mid") : target;
    if (!before.isEmpty())
        QVERIFY(writeFile(written, before));
    if (throughLink)
        QVERIFY(QFile::link(written, target));
    QStringList names{QStringLiteral("Chosen.mid")};
    if (throughLink)
        names << QStringLiteral("Real.mid");

    // Cancelled, nothing is written; the song was fetched for it, and the dialog started with
    // its file's name.
    QVERIFY(choose(requestMenu(how, rig.window.get(), page->listView(), page->tile(0)), how, kSaveAs));
    QTRY_COMPARE(dialog.starts.size(), 1);
    const QString exported = rig.model->lastExportPath();
    QVERIFY(page->isSongFileReady());
    QCOMPARE(QFileInfo(dialog.starts.first()).fileName(), QFileInfo(exported).fileName());
    QCOMPARE(contents(target), before);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->listView()));

    // Chosen, the file holds the exported bytes, whatever it held before.
    dialog.answer = target;
    QVERIFY(choose(requestMenu(how, rig.window.get(), page->listView(), page->tile(0)), how, kSaveAs));
    QTRY_COMPARE(dialog.starts.size(), 2);
    QTRY_COMPARE(contents(written), contents(exported));
    QVERIFY(rig.editor->messageView()->isHidden());
    QCOMPARE(entries(folder), names);
    QCOMPARE(QFileInfo(target).isSymLink(), throughLink);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->listView()));

    // The next starts in the folder used last, with the next song's name.
    dialog.answer.clear();
    QVERIFY(choose(requestMenu(how, rig.window.get(), page->listView(), page->tile(1)), how, kSaveAs));
    QTRY_COMPARE(dialog.starts.size(), 3);
    QCOMPARE(QFileInfo(dialog.starts.last()).absolutePath(), folder);
    QCOMPARE(QFileInfo(dialog.starts.last()).fileName(), QFileInfo(rig.model->lastExportPath()).fileName());

    // The exported file itself chosen: it holds the song already, and stays as it is.
    const ino_t exportedInode = inode(exported);
    dialog.answer = exported;
    QVERIFY(choose(requestMenu(how, rig.window.get(), page->listView(), page->tile(0)), how, kSaveAs));
    QTRY_COMPARE(dialog.starts.size(), 4);
    QVERIFY(rig.editor->messageView()->isHidden());
    QCOMPARE(inode(exported), exportedInode);
    QCOMPARE(contents(exported), contents(written));
}

void TestSongMenus::saveAsRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    const QString notAFile =
        QStringLiteral("\"Taken.mid\" is a folder or a special file, not a file to replace.");
    QTest::newRow("folder") << QStringLiteral("folder") << notAFile;
    QTest::newRow("FIFO") << QStringLiteral("FIFO") << notAFile;
    QTest::newRow("link to nothing") << QStringLiteral("link")
                                     << QStringLiteral(
                                            "\"Taken.mid\" is a link to a file that does not exist.");
}

void TestSongMenus::saveAsRefusesWhatIsNoFile()
{
    // Nothing takes the place of a folder or a FIFO under the chosen name, and a FIFO is never
    // opened (that would wait for a reader); nor does a link lead the song to where it points
    // to nothing. The page says why.
    QFETCH(QString, kind);
    QFETCH(QString, why);
    DialogStub dialog;
    WindowRig rig;
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setSaveFileDialog(dialog.dialog());
    const QString folder = freshFolder(QStringLiteral("refusing"));
    dialog.answer = folder + QStringLiteral("/Taken.mid");
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(dialog.answer));
    else if (kind == QLatin1String("FIFO"))
        QCOMPARE(::mkfifo(QFile::encodeName(dialog.answer).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(folder + QStringLiteral("/Missing.mid"), dialog.answer));

    QVERIFY(choose(requestMenu(QStringLiteral("Shift+F10"), rig.window.get(), page->listView(), nullptr),
                   QStringLiteral("Shift+F10"), kSaveAs));
    MessageView *message = rig.editor->messageView();
    QTRY_VERIFY(message->isVisible());
    QCOMPARE(message->text(), QStringLiteral("The song could not be saved.\n") + why);
    const QFileInfo after(dialog.answer);
    QCOMPARE(after.isDir(), kind == QLatin1String("folder"));
    QCOMPARE(after.isSymLink(), kind == QLatin1String("link"));
    QCOMPARE(after.isFile(), false);
    QCOMPARE(entries(folder), QStringList{QStringLiteral("Taken.mid")});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->listView()));
}

void TestSongMenus::saveAsKeepsTheOldFileWhenTheDiskIsFull()
{
    DialogStub dialog;
    WindowRig rig;
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setSaveFileDialog(dialog.dialog());
    const QString folder = freshFolder(QStringLiteral("full"));
    const QString old = folder + QStringLiteral("/Old.mid");
    const QByteArray oldBytes(4096, 'o');
    QVERIFY(writeFile(old, oldBytes));
    // Saved once into the folder, so that the next save changes no setting.
    dialog.answer = folder + QStringLiteral("/First.mid");
    QTest::keyClick(page->listView(), Qt::Key_Menu);
    QVERIFY(choose(openMenu(), QStringLiteral("Menu key"), kSaveAs));
    QTRY_VERIFY(QFileInfo::exists(dialog.answer));
    const QByteArray song = contents(rig.model->lastExportPath());
    QVERIFY(song.size() > 2);

    dialog.answer = old;
    {
        FileSizeLimit full(rlim_t(song.size() / 2));
        QTest::keyClick(page->listView(), Qt::Key_Menu);
        QVERIFY(choose(openMenu(), QStringLiteral("Menu key"), kSaveAs));
        QTRY_VERIFY(rig.editor->messageView()->isVisible());
    }
    QVERIFY2(rig.editor->messageView()->text().startsWith(
                 QStringLiteral("The song could not be saved.\n\"Old.mid\" cannot be written: ")),
             qPrintable(rig.editor->messageView()->text()));
    QCOMPARE(contents(old), oldBytes);
    // Nothing half-written is left beside it.
    QCOMPARE(entries(folder), (QStringList{QStringLiteral("First.mid"), QStringLiteral("Old.mid")}));
}

void TestSongMenus::copyIsCtrlC_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Menu key") << QStringLiteral("Menu key");
    QTest::newRow("right click") << QStringLiteral("right click");
}

void TestSongMenus::copyIsCtrlC()
{
    QFETCH(QString, how);
    WindowRig rig;
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    SongItemListView *list = page->listView();
    QTest::keyClick(list, Qt::Key_Down);
    // The song is fetched first, then its file is on the clipboard.
    QVERIFY(choose(requestMenu(how, rig.window.get(), list, page->tile(1)), how, kCopy));
    QTRY_VERIFY(QGuiApplication::clipboard()->mimeData() &&
                QGuiApplication::clipboard()->mimeData()->hasUrls());
    const QList<QUrl> copied = QGuiApplication::clipboard()->mimeData()->urls();
    QCOMPARE(copied, QList<QUrl>{QUrl::fromLocalFile(rig.model->lastExportPath())});
    QVERIFY(QFileInfo(copied.first().toLocalFile()).isFile());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasUrls());
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(), copied);
}

void TestSongMenus::showInFolderCallsTheHook_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Shift+F10") << QStringLiteral("Shift+F10");
    QTest::newRow("right click") << QStringLiteral("right click");
}

void TestSongMenus::showInFolderCallsTheHook()
{
    QFETCH(QString, how);
    QList<QUrl> shown;
    WindowRig rig;
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setFileShower([&shown](const QUrl &file) { shown << file; });
    QTest::keyClick(page->listView(), Qt::Key_End);
    QVERIFY(choose(requestMenu(how, rig.window.get(), page->listView(), page->tile(2)), how, kShowInFolder));
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(page->currentTile(), 2);
    QCOMPARE(shown.first(), QUrl::fromLocalFile(rig.model->lastExportPath()));
    QVERIFY(QFileInfo(shown.first().toLocalFile()).isFile());
}

void TestSongMenus::showInFolderAsksTheFileManager()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("No bus of the test's own (dbus-daemon did not start)");
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    FakeFileManager fileManager;
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    WindowRig rig(contentWith({song(7, 1, "Groove #2 50%", smallSongData("Groove #2 50%"))}));
    QVERIFY(showSongs(rig, 1));
    SongImportView *page = rig.songs();
    QVERIFY(choose(requestMenu(QStringLiteral("Menu key"), rig.window.get(), page->listView(), nullptr),
                   QStringLiteral("Menu key"), kShowInFolder));
    QTRY_COMPARE(fileManager.shown.size(), 1);
    const QString path = rig.model->lastExportPath();
    QCOMPARE(fileManager.shown.first().size(), 1);
    QCOMPARE(QUrl(fileManager.shown.first().first()).toLocalFile(), path);
    QVERIFY(catcher.opened.isEmpty());

    // Without a file manager on the bus, the folder opens.
    QVERIFY(bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QVERIFY(choose(requestMenu(QStringLiteral("Menu key"), rig.window.get(), page->listView(), nullptr),
                   QStringLiteral("Menu key"), kShowInFolder));
    QTRY_COMPARE_WITH_TIMEOUT(catcher.opened.size(), 1, kWaitMs);
    QCOMPARE(catcher.opened.first(), QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    QCOMPARE(fileManager.shown.size(), 1);
}

void TestSongMenus::exportAllSongs_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Menu key on a tile") << QStringLiteral("Menu key");
    QTest::newRow("right click on the list") << QStringLiteral("right click");
}

void TestSongMenus::exportAllSongs()
{
    // Every song of the instrument, each fetched under the busy overlay and saved under a
    // free name: a file already there stays as it was.
    QFETCH(QString, how);
    DialogStub dialog;
    WindowRig rig;
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setFolderDialog(dialog.dialog());
    const QList<SongListEntry> songs = rig.model->songList();
    const QString folder = freshFolder(QStringLiteral("all"));
    const QString firstBase = rig.model->songFileBaseName(songs.at(0).name, songs.at(0).number);
    const QString kept = folder + QLatin1Char('/') + firstBase + QStringLiteral(".mid");
    QVERIFY(writeFile(kept, "not this song"));
    dialog.answer = folder;
    rig.recorder.states.clear();

    SongItemListView *list = page->listView();
    QVERIFY(choose(requestMenu(how, rig.window.get(), list, list->viewport(), emptyPlace(list)), how,
                   kExportAll));
    MessageView *message = rig.editor->messageView();
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), kWaitMs * 3);
    QCOMPARE(dialog.starts.size(), 1);
    QCOMPARE(message->text(), QStringLiteral("Songs saved in \"all\": 3 of 3."));
    QCOMPARE(rig.recorder.states.count(int(kSongDataReceive)), 3);
    QVERIFY(!page->isExportingAllSongs());

    QCOMPARE(contents(kept), QByteArray("not this song"));
    QStringList expected{QFileInfo(kept).fileName()};
    for (const SongListEntry &entry : songs) {
        const QString base = rig.model->songFileBaseName(entry.name, entry.number);
        const QString name = base + (base == firstBase ? QStringLiteral("_0.mid") : QStringLiteral(".mid"));
        const QByteArray saved = contents(folder + QLatin1Char('/') + name);
        QVERIFY2(saved.startsWith("MThd"), qPrintable(name));
        // The very bytes of the song's exported file.
        QCOMPARE(saved,
                 contents(rig.model->exportFolder() + QLatin1Char('/') + base + QStringLiteral(".mid")));
        expected << name;
    }
    expected.sort();
    QCOMPARE(entries(folder), expected);

    // The same folder is offered next; the message goes with a key, and the list has the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    QTest::keyClick(list, Qt::Key_Menu);
    QVERIFY(choose(openMenu(), QStringLiteral("Menu key"), kExportAll));
    QTRY_COMPARE(dialog.starts.size(), 2);
    QCOMPARE(dialog.starts.last(), folder);
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), kWaitMs * 3);
    QCOMPARE(entries(folder).size(), 7);
}

void TestSongMenus::exportAllSongsReportsFailures()
{
    // An empty song is named with its cause; two songs of one name both arrive.
    DialogStub dialog;
    WindowRig rig(contentWith({song(1, 1, "Empty", QByteArray()), song(2, 2, "Twin", smallSongData("Twin")),
                               song(3, 3, "Twin", smallSongData("Twin 2"))}));
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setFolderDialog(dialog.dialog());
    dialog.answer = freshFolder(QStringLiteral("failures"));
    QTest::keyClick(page->listView(), Qt::Key_Menu);
    QVERIFY(choose(openMenu(), QStringLiteral("Menu key"), kExportAll));
    MessageView *message = rig.editor->messageView();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isExportingAllSongs() && message->isVisible(), kWaitMs * 3);
    QCOMPARE(message->text(), QStringLiteral("Songs saved in \"failures\": 2 of 3.\n"
                                             "\"Empty\": The instrument sent no data for this song."));
    QCOMPARE(entries(dialog.answer), (QStringList{QStringLiteral("Twin.mid"), QStringLiteral("Twin_0.mid")}));
    QVERIFY(contents(dialog.answer + QStringLiteral("/Twin.mid")) !=
            contents(dialog.answer + QStringLiteral("/Twin_0.mid")));
}

void TestSongMenus::exportAllSongsStopsWhenTheLinkFails()
{
    // The instrument unplugged during the first song: that song failed, the rest are not
    // asked for, and the message says why, in place of the link's own.
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.rate = 4000;
    DialogStub dialog;
    WindowRig rig(content);
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setFolderDialog(dialog.dialog());
    dialog.answer = freshFolder(QStringLiteral("unplugged"));
    rig.recorder.states.clear();
    QTest::keyClick(page->listView(), Qt::Key_Menu);
    QVERIFY(choose(openMenu(), QStringLiteral("Menu key"), kExportAll));
    QTRY_VERIFY(rig.state() == kSongDataReceive);
    rig.instrument->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isExportingAllSongs(), kWaitMs * 3);
    QCOMPARE(rig.recorder.states.count(int(kSongDataReceive)), 1);
    MessageView *message = rig.editor->messageView();
    QVERIFY(message->isVisible());
    const QStringList lines = message->text().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() == 3, qPrintable(message->text()));
    QCOMPARE(lines.at(0), QStringLiteral("Songs saved in \"unplugged\": 0 of 3."));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("Stopped: ")), qPrintable(lines.at(1)));
    QVERIFY2(
        lines.at(2).startsWith(QLatin1Char('"') + rig.model->songList().at(0).name + QStringLiteral("\": ")),
        qPrintable(lines.at(2)));
    QVERIFY(entries(dialog.answer).isEmpty());
}

void TestSongMenus::exportAllSongsCancelledByEscape()
{
    // Escape on the busy overlay stops before the next song; the one on its way is saved.
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.rate = 4000;
    DialogStub dialog;
    WindowRig rig(content);
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setFolderDialog(dialog.dialog());
    dialog.answer = freshFolder(QStringLiteral("cancelled"));
    QTest::keyClick(page->listView(), Qt::Key_Menu);
    QVERIFY(choose(openMenu(), QStringLiteral("Menu key"), kExportAll));
    QTRY_VERIFY(page->isExportingAllSongs() && rig.state() == kSongDataReceive);
    // The overlay is up for the whole export, its Cancel button has the keyboard.
    BusyOverlay *overlay = rig.editor->busyOverlay();
    QVERIFY(overlay->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(overlay->cancelButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    MessageView *message = rig.editor->messageView();
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), kWaitMs * 3);
    QCOMPARE(message->text(),
             QStringLiteral("Songs saved in \"cancelled\": 1 of 3.\nCancelled before the rest."));
    QCOMPARE(entries(dialog.answer).size(), 1);
    // The message keeps its own Escape.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(message->isHidden());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->listView()));
}

void TestSongMenus::exportAllSongsIntoAMissingFolder()
{
    DialogStub dialog;
    WindowRig rig;
    QVERIFY(showSongs(rig, 3));
    SongImportView *page = rig.songs();
    page->setFolderDialog(dialog.dialog());
    dialog.answer = m_environment.filePath(QStringLiteral("no such folder"));
    rig.recorder.states.clear();
    QTest::keyClick(page->listView(), Qt::Key_Menu);
    QVERIFY(choose(openMenu(), QStringLiteral("Menu key"), kExportAll));
    MessageView *message = rig.editor->messageView();
    QTRY_VERIFY(message->isVisible());
    QCOMPARE(message->text(), QStringLiteral("The songs could not be exported.\nThe folder does not exist."));
    QVERIFY(!page->isExportingAllSongs());
    QVERIFY(!rig.recorder.states.contains(kSongDataReceive));
}

QTEST_MAIN(TestSongMenus)
#include "tst_songmenus.moc"
