#include "views/SongImportView.h"

#include "model/CommunicationState.h"
#include "model/DisplayText.h"
#include "model/ModelMemAPI.h"
#include "model/ResultCodes.h"
#include "model/SongFileCopy.h"
#include "songsmf/SongListEntry.h"
#include "views/AccessibleControl.h"
#include "views/AllSongsExport.h"
#include "views/DaisyButton.h"
#include "views/FileManager.h"
#include "views/MessageView.h"
#include "views/SongItemListView.h"
#include "views/SongItemWidget.h"
#include "views/SortSelector.h"
#include "views/TextLabel.h"
#include "views/ViewStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {
const QRect kListGeometry(10, 10, 620, 268);
constexpr int kScrollBarHeight = 18;
constexpr int kTileWidth = 255;
constexpr int kTileHeight = 53;
constexpr int kTileMargin = 10;
constexpr int kTileStepX = 261;
constexpr int kTileStepY = 59;
constexpr int kRows = 4;
const QRect kSortGeometry(10, 301, 286, 61);
constexpr int kUpdateWidth = 158;
constexpr int kUpdateHeight = 61;
constexpr int kUpdateTop = 301;
constexpr int kUpdatePixelSize = 15;
constexpr qreal kDragOpacity = 0.7;
constexpr int kEmptyLinePixelSize = 16;
// Where a menu opened from the keyboard appears on its tile, or on the list without one.
const QPoint kKeyboardMenuOffset(20, 20);
// The folder songs were last saved in, by Save As or Export All Songs.
const QString kSongFolderKey = QStringLiteral("SongFolder");

QString askForSongFile(QWidget *parent, const QString &caption, const QString &start)
{
    // An instance rather than getSaveFileName: a name typed without ".mid" gets it before the
    // dialog asks whether to replace an existing file.
    QFileDialog dialog(parent, caption, start, SongImportView::tr("Standard MIDI Files (*.mid)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("mid"));
    dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
} // namespace

SongImportView::SongImportView(QWidget *parent, ModelMemAPI *model, MessageView *messageView)
    : QWidget(parent), ModelMemAPIAssistant(model), m_messageView(messageView)
{
    setGeometry(ViewStyle::kPageRect);
    model->addAssistant(this);

    m_list = new SongItemListView(this, kScrollBarHeight);
    m_list->setGeometry(kListGeometry);
    m_list->installEventFilter(this);

    // An online instrument without songs says so instead of showing an empty strip.
    m_emptyLine = new TextLabel(m_list->contentWidget());
    m_emptyLine->setGeometry(0, 0, kListGeometry.width(), kListGeometry.height() - kScrollBarHeight);
    m_emptyLine->setAlignment(Qt::AlignCenter);
    m_emptyLine->setTextColor(ViewStyle::kSongText);
    m_emptyLine->setFontStyle(false, kEmptyLinePixelSize, false);
    m_emptyLine->setText(tr("No songs on the instrument."));
    m_emptyLine->hide();

    m_sortSelector = new SortSelector(this);
    m_sortSelector->setGeometry(kSortGeometry);

    m_updateButton = new DaisyButton(this, DaisyButton::PixmapStyle);
    m_updateButton->setGeometry(kListGeometry.right() + 1 - kUpdateWidth, kUpdateTop, kUpdateWidth,
                                kUpdateHeight);
    m_updateButton->setText(tr("Update Song List"));
    m_updateButton->setToolTip(tr("Update Song List (F5)"));
    m_updateButton->setFontStyle(false, kUpdatePixelSize);
    m_updateButton->setPictures(QStringLiteral("button_158x61"));

    m_saveFileDialog = askForSongFile;
    m_folderDialog = [](QWidget *parent, const QString &caption, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, caption, start);
    };
    m_fileShower = [this](const QUrl &file) { FileManager::showFile(file, this); };
    // One menu, filled anew each time it opens.
    m_menu = new QMenu(this);
    // A shortcut of an item leaves the menu open otherwise.
    connect(m_menu, &QMenu::triggered, m_menu, &QMenu::close);

    connect(m_sortSelector, &SortSelector::buttonClicked, this, &SongImportView::sortButtonClicked);
    connect(m_updateButton, &QPushButton::clicked, this, &SongImportView::updateButtonClicked);
    m_sortSelector->showSortMode(model->sortMode());
    refreshTiles();
    enableControls(model->connectionState() == kOnline);
}

SongImportView::~SongImportView()
{
    removeWaitCursor();
    model()->removeAssistant(this);
}

SongItemWidget *SongImportView::tile(int index)
{
    if (!m_tiles[index]) {
        SongItemWidget *tile = new SongItemWidget(m_list->contentWidget());
        tile->setGeometry(kTileMargin + kTileStepX * (index / kRows),
                          kTileMargin + kTileStepY * (index % kRows), kTileWidth, kTileHeight);
        tile->hide();
        m_tiles[index] = tile;
    }
    return m_tiles[index];
}

void SongImportView::enableControls(bool online)
{
    m_sortSelector->setEnabled(online);
    m_updateButton->setEnabled(online);
    m_list->setListEnabled(online);
}

void SongImportView::refreshTiles()
{
    const QList<SongListEntry> songs = model()->songList();
    const int n = songs.size();
    if (n > kTileCount)
        return;
    const bool online = model()->connectionState() == kOnline;
    for (int i = 0; i < kTileCount; ++i) {
        if (i >= n && !m_tiles[i])
            continue; // never made, so never shown
        SongItemWidget *t = tile(i);
        // As the exported file is named: no character that changes how the name reads.
        t->setText(i < n ? DisplayText::withoutHidden(songs.at(i).name, QString()) : QString());
        t->setVisible(online && i < n);
    }
    QWidget *content = m_list->contentWidget();
    int width = m_list->width();
    if (n >= 1)
        width = qMax(width, tile(n - 1)->geometry().right() + 1 + kTileMargin);
    content->resize(width, content->height());
    m_emptyLine->setVisible(online && n == 0);
    setCurrentTile(online && n > 0 ? qBound(0, m_currentTile, n - 1) : -1);
}

void SongImportView::sortButtonClicked(int type)
{
    const int mode = model()->sortMode();
    model()->setSortMode(type == mode ? type + 1 : type);
    refreshTiles();
    m_sortSelector->showSortMode(model()->sortMode());
}

void SongImportView::updateButtonClicked()
{
    model()->requestSongList();
}

void SongImportView::requestSongListLater()
{
    QMetaObject::invokeMethod(this, &SongImportView::requestSongListNow, Qt::QueuedConnection);
}

void SongImportView::requestSongListNow()
{
    // The link may have become busy meanwhile; then the list waits until it is idle again.
    if (model()->communicationState() != kCommunicationIdle) {
        m_songListRequestPending = true;
        return;
    }
    model()->requestSongList();
}

void SongImportView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    model()->requestSongList();
    m_list->setFocus();
}

void SongImportView::reshowList()
{
    if (!m_list->isVisible())
        return;
    m_list->hide();
    m_list->show();
}

void SongImportView::connectionStateChanged(int state)
{
    refreshTiles();
    enableControls(state == kOnline);
    if (!isVisible() || state != kOnline)
        return;
    if (model()->communicationState() != kCommunicationIdle)
        m_songListRequestPending = true;
    else
        requestSongListLater();
}

void SongImportView::communicationStateChanged(int state)
{
    if (state != kCommunicationIdle)
        return;
    if (m_songListRequestPending) {
        m_songListRequestPending = false;
        requestSongListLater();
    }
    // What the menu chose waits for its song, or for the link to fetch it; neither a dialog nor
    // a request starts inside a notification.
    const SongAction action = std::exchange(m_pendingAction, SongAction::None);
    if (action != SongAction::None && isSongFileReadyFor(m_requestedTile)) {
        const int index = m_requestedTile;
        QMetaObject::invokeMethod(
            this, [this, action, index] { doSongAction(action, index); }, Qt::QueuedConnection);
    }
    const SongAction deferred = std::exchange(m_deferredAction, SongAction::None);
    if (deferred != SongAction::None) {
        const int index = m_deferredTile;
        QMetaObject::invokeMethod(
            this, [this, deferred, index] { songActionChosen(deferred, index); }, Qt::QueuedConnection);
    }
}

void SongImportView::communicationResultChanged(int result)
{
    const int state = model()->communicationState();
    if (state != kSongListReceive && state != kSongDataReceive)
        return;
    // Those songs are the export's: it tells of them at its end.
    if (state == kSongDataReceive && isExportingAllSongs())
        return;
    if (!ResultCodes::isLinkFailure(result)) {
        switch (ResultCodes::messageIndex(result)) {
        case kResultSuccess:
            if (state == kSongListReceive) {
                refreshTiles();
                return;
            }
            m_songFileReady = true;
            break;
        case kResultSongMissing:
            if (state == kSongDataReceive) {
                m_songListRequestPending = true;
                // A press shows the empty song by its absence; a menu's choice says why nothing came.
                if (m_pendingAction != SongAction::None)
                    showFailure(tr("The song could not be exported."), model()->transferProblem(result));
            }
            break;
        case kResultSongUnusable:
            m_messageView->showMessage(MessageView::Error, ModelParameters::resultMessage(result), QString(),
                                       SongImportView::tr("OK"));
            break;
        default:
            break;
        }
    }
    if (state == kSongDataReceive)
        removeWaitCursor();
}

int SongImportView::tileAt(const QPoint &pos) const
{
    const QWidget *child = childAt(pos);
    for (int i = 0; child && i < kTileCount; ++i) {
        if (child == m_tiles[i])
            return i;
    }
    return -1;
}

void SongImportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int index = tileAt(event->pos());
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (index >= model()->songList().size() || isExportingAllSongs())
        return;
    m_pressedTile = index;
    m_pressPosition = event->pos();
    setCurrentTile(index);
    requestSong(index);
}

void SongImportView::requestSong(int index, SongAction then)
{
    m_deferredAction = SongAction::None;
    m_songFileReady = false;
    m_dragging = false;
    m_requestedTile = index;
    m_pendingAction = then;
    if (!model()->requestSongData(model()->songList().at(index).number)) {
        m_pendingAction = SongAction::None;
        return;
    }
    if (!m_waitCursorShown) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursorShown = true;
    }
}

void SongImportView::setCurrentTile(int index)
{
    if (index == m_currentTile)
        return;
    if (m_currentTile >= 0 && m_tiles[m_currentTile])
        m_tiles[m_currentTile]->setCurrent(false);
    m_currentTile = index;
    if (index < 0)
        return;
    SongItemWidget *current = tile(index);
    current->setCurrent(true);
    m_list->ensureWidgetVisible(current, 0, 0);
    if (m_list->hasFocus())
        AccessibleControl::focused(current);
}

bool SongImportView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress && listKeyPressed(static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The current tile shows or drops the ring with the list's focus.
            if (m_currentTile >= 0) {
                tile(m_currentTile)->update();
                // Qt tells a screen reader of the list's focus after this event; the song is
                // what it should end on.
                if (event->type() == QEvent::FocusIn) {
                    QTimer::singleShot(0, this, [this] {
                        if (m_list->hasFocus() && m_currentTile >= 0)
                            AccessibleControl::focused(tile(m_currentTile));
                    });
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SongImportView::listKeyPressed(QKeyEvent *event)
{
    // Shift+F10 as elsewhere on the desktop; the Menu key comes as a context menu event from
    // some platforms and as a key from others.
    const bool menuKey = event->key() == Qt::Key_Menu && !(event->modifiers() & ~Qt::KeypadModifier);
    if (menuKey || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        showKeyboardContextMenu();
        return true;
    }
    const int n = qMin(model()->songList().size(), int(kTileCount));
    if (n == 0 || model()->connectionState() != kOnline || isExportingAllSongs())
        return false;
    const int current = qMax(m_currentTile, 0);
    if (event->matches(QKeySequence::Copy)) {
        copySongFile();
        return true;
    }
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    // The tiles run down the columns, four to a column.
    int next = current;
    switch (event->key()) {
    case Qt::Key_Up:
        next = current - 1;
        break;
    case Qt::Key_Down:
        next = current + 1;
        break;
    case Qt::Key_Left:
        next = current - kRows;
        break;
    case Qt::Key_Right:
        next = current + kRows;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = n - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        setCurrentTile(current);
        requestSong(current);
        return true;
    default:
        return false;
    }
    setCurrentTile(qBound(0, next, n - 1));
    return true;
}

bool SongImportView::isSongFileReadyFor(int index) const
{
    if (!m_songFileReady || index < 0 || m_requestedTile != index)
        return false;
    const QString path = model()->lastExportPath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool SongImportView::canRequestSongs() const
{
    return model()->connectionState() == kOnline && !isExportingAllSongs();
}

void SongImportView::copySongFile()
{
    // The exported file, as the drag carries it: a sequencer takes it from the clipboard.
    if (!isSongFileReadyFor(m_currentTile))
        return;
    QMimeData *data = new QMimeData();
    data->setUrls({QUrl::fromLocalFile(model()->lastExportPath())});
    QGuiApplication::clipboard()->setMimeData(data);
}

void SongImportView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) {
        showKeyboardContextMenu();
        return;
    }
    const int index = tileAt(event->pos());
    showContextMenu(index < model()->songList().size() ? index : -1, event->globalPos());
}

void SongImportView::showKeyboardContextMenu()
{
    const int n = qMin(model()->songList().size(), int(kTileCount));
    const bool onTile = m_currentTile >= 0 && m_currentTile < n && tile(m_currentTile)->isVisible();
    if (onTile)
        showContextMenu(m_currentTile, tile(m_currentTile)->mapToGlobal(kKeyboardMenuOffset));
    else
        showContextMenu(-1, m_list->mapToGlobal(kKeyboardMenuOffset));
}

void SongImportView::showContextMenu(int index, const QPoint &at)
{
    // The Menu key may come as a key and as a context menu event: one menu.
    if (m_menu->isVisible())
        return;
    QMenu *menu = m_menu;
    menu->clear();
    // Every choice runs from the event loop, once the menu is gone and the focus is back.
    const auto add = [this, menu](const QString &text, bool enabled, auto chosen) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, chosen, Qt::QueuedConnection);
        return action;
    };
    const int n = model()->songList().size();
    if (index >= 0) {
        setCurrentTile(index);
        menu->setAccessibleName(DisplayText::withoutHidden(model()->songList().at(index).name, QString()));
        // A song already exported needs nothing more; another is fetched first.
        const bool usable = isSongFileReadyFor(index) || canRequestSongs();
        add(tr("&Save As..."), usable, [this, index] { songActionChosen(SongAction::SaveAs, index); });
        QAction *copy =
            add(tr("&Copy"), usable, [this, index] { songActionChosen(SongAction::Copy, index); });
        // Shown as the key that does the same; it works only while the menu is open.
        copy->setShortcut(QKeySequence::Copy);
        copy->setShortcutContext(Qt::WidgetShortcut);
        add(tr("Show in &Folder"), usable,
            [this, index] { songActionChosen(SongAction::ShowInFolder, index); });
        // Here too: the keyboard opens the page's own menu only while no tile is current.
        menu->addSeparator();
    } else {
        menu->setAccessibleName(tr("Song Import"));
    }
    add(tr("&Export All Songs..."), canRequestSongs() && n > 0, [this] { exportAllSongs(); });
    menu->popup(at);
}

void SongImportView::songActionChosen(SongAction action, int index)
{
    if (index < 0 || index >= model()->songList().size() || isExportingAllSongs())
        return;
    if (isSongFileReadyFor(index)) {
        doSongAction(action, index);
        return;
    }
    if (!canRequestSongs())
        return;
    setCurrentTile(index);
    // The list may be on its way (it is asked for whenever the page shows): the song follows.
    if (model()->communicationState() != kCommunicationIdle) {
        m_deferredAction = action;
        m_deferredTile = index;
        return;
    }
    requestSong(index, action);
}

void SongImportView::doSongAction(SongAction action, int index)
{
    if (!isSongFileReadyFor(index))
        return;
    switch (action) {
    case SongAction::SaveAs:
        saveSongAs();
        break;
    case SongAction::Copy:
        // As Ctrl+C: for the current tile, which the menu made this one.
        if (index == m_currentTile)
            copySongFile();
        break;
    case SongAction::ShowInFolder:
        m_fileShower(QUrl::fromLocalFile(model()->lastExportPath()));
        break;
    case SongAction::None:
        break;
    }
}

void SongImportView::saveSongAs()
{
    // Taken before the dialog: the link goes on while it is open.
    const QString exported = model()->lastExportPath();
    const QString start = QDir(saveFolder()).filePath(QFileInfo(exported).fileName());
    const QString target = m_saveFileDialog(window(), tr("Save Song As"), start);
    m_list->setFocus(Qt::OtherFocusReason);
    if (target.isEmpty())
        return;
    rememberSaveFolder(QFileInfo(target).absolutePath());
    SongFileCopy copy;
    if (!copy.saveAs(exported, target))
        showFailure(tr("The song could not be saved."), copy.errorString());
}

bool SongImportView::isExportingAllSongs() const
{
    return m_allSongsExport && m_allSongsExport->isRunning();
}

void SongImportView::exportAllSongs()
{
    if (!canRequestSongs() || model()->songList().isEmpty())
        return;
    const QString folder = m_folderDialog(window(), tr("Export All Songs"), saveFolder());
    m_list->setFocus(Qt::OtherFocusReason);
    if (folder.isEmpty())
        return;
    rememberSaveFolder(folder);
    const QString problem = SongFileCopy::folderProblem(folder);
    if (!problem.isEmpty()) {
        showFailure(tr("The songs could not be exported."), problem);
        return;
    }
    // The link may have gone while the dialog was open.
    if (!canRequestSongs() || model()->songList().isEmpty())
        return;
    // The export fetches song after song: no tile's file stays ready for the clipboard or a drag.
    m_songFileReady = false;
    m_requestedTile = -1;
    m_pendingAction = SongAction::None;
    m_allSongsExport = new AllSongsExport(model(), folder, window(), this);
    connect(m_allSongsExport, &AllSongsExport::finished, this, &SongImportView::allSongsExported);
    // Told once the menu that started it has closed and handed the keyboard back: the busy
    // overlay then takes it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isExportingAllSongs())
                emit allSongsExportRunning(true);
        },
        Qt::QueuedConnection);
    m_allSongsExport->start();
}

void SongImportView::cancelAllSongsExport()
{
    if (m_allSongsExport)
        m_allSongsExport->cancel();
}

void SongImportView::allSongsExported()
{
    // The overlay goes before the message comes, so the message takes the keyboard.
    emit allSongsExportRunning(false);
    m_messageView->showMessage(m_allSongsExport->isComplete() ? MessageView::Question : MessageView::Error,
                               m_allSongsExport->report(), QString(), tr("OK"));
    m_allSongsExport->deleteLater();
    m_allSongsExport = nullptr;
}

QString SongImportView::saveFolder() const
{
    const QString stored = model()->settingValue(kSongFolderKey).toString();
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return QFileInfo(music).isDir() ? music : QDir::homePath();
}

void SongImportView::rememberSaveFolder(const QString &folder)
{
    model()->setSettingValue(kSongFolderKey, folder);
}

void SongImportView::showFailure(const QString &what, const QString &why)
{
    m_messageView->showMessage(MessageView::Error, why.isEmpty() ? what : what + QLatin1Char('\n') + why,
                               QString(), tr("OK"));
}

void SongImportView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging || m_pressedTile < 0 || !m_songFileReady)
        return;
    if ((event->pos() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance())
        startDrag();
}

void SongImportView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_pressedTile = -1;
    removeWaitCursor();
}

void SongImportView::removeWaitCursor()
{
    if (!m_waitCursorShown)
        return;
    QApplication::restoreOverrideCursor();
    m_waitCursorShown = false;
}

void SongImportView::startDrag()
{
    const QString path = model()->lastExportPath();
    if (m_pressedTile < 0 || m_pressedTile >= kTileCount || path.isEmpty() || !QFileInfo::exists(path))
        return;
    SongItemWidget *tile = this->tile(m_pressedTile);
    const QPixmap shot = tile->grab();
    QPixmap image(shot.size());
    image.setDevicePixelRatio(shot.devicePixelRatio());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(kDragOpacity);
        painter.drawPixmap(0, 0, shot);
    }

    QMimeData *data = new QMimeData();
    // From the path, so that a "#", "?" or "%" in a song's name stays part of the file name.
    data->setUrls({QUrl::fromLocalFile(path)});
    m_dragging = true;

    QDrag *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setDragCursor(QPixmap(), Qt::CopyAction);
    drag->setPixmap(image);
    drag->setHotSpot(m_pressPosition - m_list->pos() - m_list->contentWidget()->pos() - tile->pos());
    execDrag(drag);
}

Qt::DropAction SongImportView::execDrag(QDrag *drag)
{
    return drag->exec(Qt::CopyAction);
}
