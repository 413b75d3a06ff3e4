#include "views/FileTreeView.h"

#include "model/LibraryFile.h"
#include "views/FileSystemModel.h"
#include "views/FocusRing.h"
#include "views/ViewStyle.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>

namespace {
constexpr int kPixelSize = 12;
constexpr int kSizeColumnWidth = 60;
constexpr int kDateColumnWidth = 130;
// Room beside a date's text: the cell's margins and the gap to the next column.
constexpr int kDatePadding = 16;
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;
constexpr int kRevealDelayMs = 200;
constexpr int kSettleMs = 2000;
const QString kLibrarySuffix = QLatin1String(LibraryFile::kSuffix);

// A file name as a name filter that matches only itself.
QString literalPattern(const QString &name)
{
    QString pattern;
    for (const QChar c : name) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

// The widest date and time the model shows in this locale, with room around it: the
// column shows them whole whatever the locale's format.
int dateColumnWidth(const QFontMetrics &metrics)
{
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime sample(QDate(2026, month, 28), QTime(23, 58, 58));
        widest =
            qMax(widest, metrics.horizontalAdvance(QLocale::system().toString(sample, QLocale::ShortFormat)));
    }
    return qMax(kDateColumnWidth, widest + kDatePadding);
}
// The window's dark colours; the current item as a checked tab.
const QColor kBase(20, 21, 20);
const QColor kText(222, 224, 222);
} // namespace

FileTreeView::FileTreeView(QWidget *parent, const QString &startPath) : QTreeView(parent)
{
    // Tab reaches it after the page's button; the arrows walk the folders.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Folders"));
    QFont f = font();
    f.setPixelSize(kPixelSize);
    setFont(f);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, kBase);
    colours.setColor(QPalette::AlternateBase, kBase);
    colours.setColor(QPalette::Window, ViewStyle::kCaptionGrey);
    colours.setColor(QPalette::Button, ViewStyle::kCaptionGrey);
    colours.setColor(QPalette::Text, kText);
    colours.setColor(QPalette::WindowText, kText);
    colours.setColor(QPalette::ButtonText, kText);
    colours.setColor(QPalette::Highlight, ViewStyle::kCheckedGrey);
    colours.setColor(QPalette::HighlightedText, ViewStyle::kAccent);
    colours.setColor(QPalette::Disabled, QPalette::Text, ViewStyle::kDimmedText);
    setPalette(colours);
    setUpModel();
    hideColumn(kTypeColumn);
    selectPath(startPath);
    // The user scrolling by the bar takes over from keeping the current item at the top.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { m_keepCurrentAtTop = QDeadlineTimer(0); });
}

void FileTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (hasFocus()) {
        QTreeView::currentChanged(current, previous);
        return;
    }
    // Qt's tree tells a screen reader that the focus moved to its new current item even when
    // the tree does not have the focus (a file chosen for the user, a hidden page being made):
    // the same work without that.
    QAbstractItemView::currentChanged(current, previous);
    if (allColumnsShowFocus())
        viewport()->update();
}

FileTreeView::~FileTreeView() = default;

void FileTreeView::setUpModel()
{
    m_model = new FileSystemModel(this);
    // The top level is the root folder; drives are mounted below it.
    m_model->setRootPath(QString());
    // Matched without regard to case: "Pad.qlb" is a library file too.
    m_model->setNameFilters({QStringLiteral("*.") + kLibrarySuffix});
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_model->setNameFilterDisables(false);
    setModel(m_model);
    m_loadedFolders.clear();
    connect(m_model, &QFileSystemModel::directoryLoaded, this, &FileTreeView::directoryLoaded);
    // New name filters show and hide rows anew: the entries left out are looked at again.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        for (const QString &folder : qAsConst(m_loadedFolders))
            hideUnwanted(m_model->index(folder));
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent) { hideUnwanted(parent); });
}

QString FileTreeView::currentPath() const
{
    return m_model->filePath(currentIndex());
}

bool FileTreeView::hidesEntry(const QModelIndex &index) const
{
    const QFileInfo info = m_model->fileInfo(index);
    if (!info.isSymLink())
        return info.isFile() && !LibraryFile::hasSuffix(info.fileName());
    // A link leads somewhere useful or is left out: a folder, or a library file.
    const QFileInfo target(info.symLinkTarget());
    if (!target.exists())
        return true;
    return target.isFile() && !LibraryFile::hasSuffix(target.fileName());
}

void FileTreeView::hideUnwanted(const QModelIndex &parent)
{
    if (!parent.isValid() || !m_model->hasChildren(parent))
        return;
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        if (hidesEntry(m_model->index(row, 0, parent)))
            setRowHidden(row, parent, true);
    }
}

void FileTreeView::admitLinks(const QString &folder)
{
    QStringList filters = m_model->nameFilters();
    const int before = filters.size();
    // The folder's entry types come with its listing: only the links are looked at closer.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink() || LibraryFile::hasSuffix(it.fileName()))
            continue;
        const QFileInfo target(info.symLinkTarget());
        const QString pattern = literalPattern(it.fileName());
        if (target.isFile() && LibraryFile::hasSuffix(target.fileName()) && !filters.contains(pattern))
            filters << pattern;
    }
    if (filters.size() != before)
        m_model->setNameFilters(filters);
}

void FileTreeView::setColumnWidths(const QList<int> &widths)
{
    for (int column = 0; column < widths.size(); ++column) {
        if (column != kTypeColumn)
            setColumnWidth(column, widths.at(column));
    }
}

void FileTreeView::keepOpen(const QStringList &folders, const QString &current)
{
    m_pendingOpen = folders;
    m_pendingCurrent = current;
    applyPending(QString());
}

void FileTreeView::applyPending(const QString &loadedFolder)
{
    QStringList stillPending;
    for (const QString &path : m_pendingOpen) {
        const QModelIndex index = m_model->index(path);
        if (!index.isValid())
            continue; // gone meanwhile
        expand(index);
        // Settled once its own entries are there.
        if (path != loadedFolder)
            stillPending << path;
    }
    m_pendingOpen = stillPending;
    if (!m_pendingCurrent.isEmpty()) {
        const QModelIndex current = m_model->index(m_pendingCurrent);
        if (current.isValid() && currentIndex() != current)
            setCurrentIndex(current);
        if (m_pendingOpen.isEmpty())
            m_pendingCurrent.clear();
    }
    if (m_pendingOpen.isEmpty() && m_restoreAfterLoad) {
        m_restoreAfterLoad = false;
        if (m_restoreTimer) {
            killTimer(m_restoreTimer);
            m_restoreTimer = 0;
        }
        restoreScrollPosition();
    }
}

void FileTreeView::restoreScrollPosition()
{
    // The rows are laid out lazily; the scroll bars learn their range from that layout.
    executeDelayedItemsLayout();
    updateGeometries();
    horizontalScrollBar()->setValue(m_savedHorizontal);
    verticalScrollBar()->setValue(m_savedVertical);
}

void FileTreeView::directoryLoaded(const QString &path)
{
    if (!m_pendingOpen.isEmpty())
        applyPending(path);
    const QString current = currentPath();
    const bool above = current == path ||
                       current.startsWith(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
    if (!m_keepCurrentAtTop.hasExpired() && above) {
        // A slow disk brings the folders above one by one: the current item is kept at the top
        // until none has come for a while.
        m_keepCurrentAtTop.setRemainingTime(kSettleMs);
        // Once the view has taken in the rows that just arrived.
        QTimer::singleShot(0, this, [this] {
            if (!m_keepCurrentAtTop.hasExpired())
                scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
        });
    }
    m_loadedFolders.insert(path);
    hideUnwanted(m_model->index(path));
    admitLinks(path);
}

void FileTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (FocusRing::shows(this)) {
        QPainter painter(viewport());
        FocusRing::paint(painter, viewport()->rect(), 0);
    }
}

void FileTreeView::keyPressEvent(QKeyEvent *event)
{
    m_keepCurrentAtTop = QDeadlineTimer(0);
    QTreeView::keyPressEvent(event);
    if (isVisible() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit enterKeyPressed();
        event->accept();
    }
}

void FileTreeView::mousePressEvent(QMouseEvent *event)
{
    m_keepCurrentAtTop = QDeadlineTimer(0);
    QTreeView::mousePressEvent(event);
}

void FileTreeView::wheelEvent(QWheelEvent *event)
{
    m_keepCurrentAtTop = QDeadlineTimer(0);
    QTreeView::wheelEvent(event);
}

void FileTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_leftDoubleClick = event->button() == Qt::LeftButton;
    QTreeView::mouseDoubleClickEvent(event);
    m_leftDoubleClick = false;
}

void FileTreeView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    if (!m_shown) {
        const int dateWidth = dateColumnWidth(fontMetrics());
        setColumnWidth(kSizeColumn, kSizeColumnWidth);
        setColumnWidth(kDateColumn, dateWidth);
        // The header may hold a column wider than asked (its smallest section).
        const int sizeWidth = columnWidth(kSizeColumn);
        // The name takes what is left of the view beside the vertical scroll bar, so that the
        // columns need no horizontal one.
        const int room =
            width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        setColumnWidth(kNameColumn, room - sizeWidth - dateWidth);
        expand(currentIndex());
        scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
        // Rows still arriving in the folders above it push it down: it goes back to the top
        // as they load, until the user takes over or they have settled.
        m_keepCurrentAtTop = QDeadlineTimer(QDeadlineTimer::Forever);
        m_shown = true;
    }
    if (m_restorePending) {
        m_restorePending = false;
        if (!m_restoreTimer)
            m_restoreTimer = startTimer(0);
    }
}

void FileTreeView::selectPath(const QString &path)
{
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    bool parentCollapsed = false;
    if (m_shown) {
        const QModelIndex parent = m_model->index(QFileInfo(path).absolutePath());
        parentCollapsed = parent.isValid() && !isExpanded(parent);
    }
    setCurrentIndex(index);
    scrollTo(index, m_shown ? QAbstractItemView::EnsureVisible : QAbstractItemView::PositionAtTop);
    // The folder's rows arrive in the background; look again once they are there.
    if (parentCollapsed && !m_revealTimer)
        m_revealTimer = startTimer(kRevealDelayMs);
}

void FileTreeView::rebuild()
{
    QStringList expanded;
    for (const QModelIndex &index : m_model->persistentIndexes()) {
        if (isExpanded(index))
            expanded << m_model->filePath(index);
    }
    m_savedHorizontal = horizontalScrollBar()->value();
    m_savedVertical = verticalScrollBar()->value();
    m_keepCurrentAtTop = QDeadlineTimer(0); // the position kept now is the user's
    const QString current = currentPath();
    // A new model resets the columns: the widths the user left stay.
    QList<int> widths;
    for (int column = 0; column < header()->count(); ++column)
        widths << columnWidth(column);

    disconnect(m_model, nullptr, this, nullptr);
    setModel(nullptr);
    delete m_model;
    setUpModel();
    hideColumn(kTypeColumn);
    if (m_shown)
        setColumnWidths(widths);

    keepOpen(expanded, current);
    if (isVisible()) {
        if (!m_restoreTimer)
            m_restoreTimer = startTimer(0);
    } else {
        m_restorePending = true;
    }
}

void FileTreeView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_restoreTimer) {
        killTimer(m_restoreTimer);
        m_restoreTimer = 0;
        // With folders still loading, the rows to scroll over are not all there yet; a
        // folder that never answers (a dead share) holds the rest up for a moment at most.
        if (m_pendingOpen.isEmpty()) {
            restoreScrollPosition();
        } else if (!m_restoreAfterLoad) {
            m_restoreAfterLoad = true;
            m_restoreTimer = startTimer(kSettleMs);
        } else {
            m_restoreAfterLoad = false;
            m_pendingOpen.clear();
            m_pendingCurrent.clear();
            restoreScrollPosition();
        }
        return;
    }
    if (event->timerId() == m_revealTimer) {
        killTimer(m_revealTimer);
        m_revealTimer = 0;
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
        return;
    }
    QTreeView::timerEvent(event);
}
