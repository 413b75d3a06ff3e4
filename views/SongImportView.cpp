#include "views/SongImportView.h"

#include "model/CommunicationState.h"
#include "model/DisplayText.h"
#include "model/ModelMemAPI.h"
#include "model/ResultCodes.h"
#include "songsmf/SongListEntry.h"
#include "views/AccessibleControl.h"
#include "views/DaisyButton.h"
#include "views/MessageView.h"
#include "views/SongItemListView.h"
#include "views/SongItemWidget.h"
#include "views/SortSelector.h"
#include "views/TextLabel.h"
#include "views/ViewStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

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
    m_updateButton->setPixmaps(QPixmap(QStringLiteral(":/images/button_158x61.png")),
                               QPixmap(QStringLiteral(":/images/button_158x61_press.png")), QPixmap(),
                               QPixmap());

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
    if (state == kCommunicationIdle && m_songListRequestPending) {
        m_songListRequestPending = false;
        requestSongListLater();
    }
}

void SongImportView::communicationResultChanged(int result)
{
    const int state = model()->communicationState();
    if (state != kSongListReceive && state != kSongDataReceive)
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
            if (state == kSongDataReceive)
                m_songListRequestPending = true;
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

void SongImportView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QWidget *child = childAt(event->pos());
    int index = -1;
    for (int i = 0; i < kTileCount && index < 0; ++i) {
        if (child && child == m_tiles[i])
            index = i;
    }
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (index >= model()->songList().size())
        return;
    m_pressedTile = index;
    m_pressPosition = event->pos();
    setCurrentTile(index);
    requestSong(index);
}

void SongImportView::requestSong(int index)
{
    m_songFileReady = false;
    m_dragging = false;
    m_requestedTile = index;
    if (model()->requestSongData(model()->songList().at(index).number) && !m_waitCursorShown) {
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
    const int n = qMin(model()->songList().size(), int(kTileCount));
    if (n == 0 || model()->connectionState() != kOnline)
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

void SongImportView::copySongFile()
{
    // The exported file, as the drag carries it: a sequencer takes it from the clipboard.
    const QString path = model()->lastExportPath();
    if (!m_songFileReady || m_requestedTile != m_currentTile || path.isEmpty() || !QFileInfo::exists(path))
        return;
    QMimeData *data = new QMimeData();
    data->setUrls({QUrl::fromLocalFile(path)});
    QGuiApplication::clipboard()->setMimeData(data);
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
