#include "app/ModelEditor.h"

#include "app/BackupFlow.h"
#include "app/BusyOverlay.h"
#include "app/ConnectionStateWidget.h"
#include "app/MainTabButton.h"
#include "app/MainTabView.h"
#include "desktop/MountTableWatcher.h"
#include "desktop/WindowPlacement.h"
#include "desktop/fonts/SystemFonts.h"
#include "model/CommunicationState.h"
#include "model/LibraryFile.h"
#include "model/ModelMemAPI.h"
#include "model/ResultCodes.h"
#include "views/AccessibleControl.h"
#include "views/DaisyButton.h"
#include "views/FocusRing.h"
#include "views/MessageView.h"
#include "views/Picture.h"
#include "views/SongImportView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 480;
const QRect kIndicatorGeometry(13, 9, 124, 24);
const QString kFontFamily = QStringLiteral("M+ 1c regular");
const QString kFontSubstitute = QStringLiteral("M PLUS 1");
constexpr int kFontPixelSize = 12;
const QString kWindowPositionKey = QStringLiteral("WindowPosition");

bool isTransferState(int state)
{
    return state >= kPerformanceReceive && state <= kSongDataReceive;
}
} // namespace

ModelEditor::ModelEditor(void *host, ModelMemAPI *model) : Editor(host), ModelMemAPIAssistant(model)
{
    resize(kWidth, kHeight);
    loadBackground();

    // Debian ships the family's successor under its new name. Asking for the family that is
    // there spares the first text a search through every font on the system for a stand-in;
    // fontconfig answers without waiting for Qt's font database, read meanwhile.
    QFont font(SystemFonts::hasFamily(kFontFamily) ? kFontFamily : kFontSubstitute);
    font.setPixelSize(kFontPixelSize);
    QApplication::setFont(font);

    setAcceptDrops(true);
    model->addAssistant(this);
    // The keyboard's focus ring and what a screen reader hears of the window's own widgets.
    FocusRing::install();
    AccessibleControl::install();

    m_messageView = new MessageView(this);
    m_messageView->hide();

    m_busyOverlay = new BusyOverlay(this, [this] { return progressText(); });
    m_busyOverlay->setGeometry(0, 0, kWidth, kHeight);
    m_busyOverlay->hide();

    m_tabView = new MainTabView(this, model, m_messageView);
    m_backupFlow = new BackupFlow(model, m_busyOverlay, m_messageView, this);
    connect(m_tabView, &MainTabView::backUpRequested, m_backupFlow, &BackupFlow::backUp);
    connect(m_tabView, &MainTabView::restoreRequested, m_backupFlow, &BackupFlow::restore);
    connect(m_tabView, &MainTabView::allSongsExportRunning, this, [this, model](bool running) {
        m_exportingAllSongs = running;
        if (running) {
            // Up from the first song to the last, with a Cancel button (and Escape) that has
            // the keyboard unless a message is up over it.
            m_busyOverlay->setCancelAction([this] { m_tabView->songImportView()->cancelAllSongsExport(); });
            m_busyOverlay->setBusy(true);
            if (m_messageView->isHidden())
                m_busyOverlay->cancelButton()->setFocus(Qt::OtherFocusReason);
        } else {
            communicationStateChanged(model->communicationState());
        }
    });

    m_connectionStateWidget = new ConnectionStateWidget(this);
    m_connectionStateWidget->setGeometry(kIndicatorGeometry);
    m_connectionStateWidget->setState(model->connectionState());

    communicationStateChanged(model->communicationState());

    const int lastResult = model->lastFileResult();
    if (ResultCodes::hasMessage(lastResult))
        showResultMessage(lastResult);

    installShortcuts();

    m_mountTableWatcher = new MountTableWatcher(this);
    connect(m_mountTableWatcher, &MountTableWatcher::changed, this, &ModelEditor::drivesChanged);
}

ModelEditor::~ModelEditor()
{
    if (windowsPlaceThemselves())
        model()->setSettingValue(kWindowPositionKey, window()->pos());
    model()->removeAssistant(this);
}

bool ModelEditor::windowsPlaceThemselves()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void ModelEditor::showResultMessage(int result, const QStringList &notes)
{
    // What the result says, then what else happened and what the failure changed, a line each.
    QStringList lines = model()->resultLines(result) + notes;
    lines.removeAll(QString());
    if ((ResultCodes::isLinkFailure(result) ||
         ResultCodes::messageIndex(result) == kResultPerformanceDamaged) &&
        model()->autoSyncTurnedOffByLastFailure())
        lines << ModelEditor::tr("Auto Sync is now off.");
    m_messageView->showMessage(MessageView::Error, lines.join(QLatin1Char('\n')), QString(),
                               ModelEditor::tr("OK"));
}

QString ModelEditor::progressText() const
{
    if (m_backupFlow && m_backupFlow->isRunning()) {
        // Over a slow link one item takes a while: what has come of it shows it moving.
        const qint64 done = model()->transferProgress().done;
        if (done < 512)
            return m_backupFlow->progressText();
        return ModelEditor::tr("%1\n%2 kB").arg(m_backupFlow->progressText()).arg((done + 512) / 1024);
    }
    const ModelMemAPI::TransferProgress progress = model()->transferProgress();
    const auto kilobytes = [](qint64 bytes) { return QString::number((bytes + 512) / 1024); };
    if (model()->communicationState() == kPerformanceSend) {
        if (progress.total <= 0)
            return ModelEditor::tr("Sending...");
        return ModelEditor::tr("Sending... %1 kB of %2 kB")
            .arg(kilobytes(progress.done), kilobytes(progress.total));
    }
    // Counted in whole kilobytes, so "0 kB" would say nothing came.
    if (progress.done >= 512)
        return ModelEditor::tr("Receiving... %1 kB").arg(kilobytes(progress.done));
    return ModelEditor::tr("Receiving...");
}

void ModelEditor::loadBackground()
{
    // Every row of the background is one colour but for the mark: one column, stretched
    // across the window, with the mark's box drawn over it.
    m_backgroundColumn = Picture::forScreen(QStringLiteral("background_column"), devicePixelRatioF());
    m_backgroundMark =
        Picture::forScreen(QStringLiteral("background_mark"), devicePixelRatioF(), &m_markPlace);
}

void ModelEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The column has a pixel for each of the window's rows on this screen: stretched without
    // smoothing, each row is its one colour exactly.
    painter.drawPixmap(QRectF(0, 0, kWidth, kHeight), m_backgroundColumn, QRectF(m_backgroundColumn.rect()));
    painter.drawPixmap(m_markPlace, m_backgroundMark);
    const QWindow *handle = window()->windowHandle();
    if (!m_painted && handle && handle->isExposed()) {
        // What the first picture does not need is made once it is on the screen.
        m_painted = true;
        QTimer::singleShot(0, m_tabView, &MainTabView::prepareHiddenPages);
        QTimer::singleShot(0, this, &ModelEditor::firstPictureShown);
    }
}

void ModelEditor::connectionStateChanged(int)
{
    m_connectionStateWidget->setState(model()->connectionState());
}

void ModelEditor::communicationStateChanged(int state)
{
    // A backup keeps the overlay up between its transfers.
    const bool busy =
        isTransferState(state) || (m_backupFlow && m_backupFlow->isRunning()) || m_exportingAllSongs;
    // A failure's message comes up before the transfer ends, while the overlay has the focus;
    // when the message goes, the focus belongs where the transfer found it.
    if (!busy && m_messageView->isVisible() && m_messageView->returnFocus() == m_busyOverlay)
        m_messageView->setReturnFocus(m_busyOverlay->focusBefore());
    m_busyOverlay->setBusy(busy);
    AccessibleControl::setBusy(window(), busy);
}

bool ModelEditor::tabsUsable() const
{
    return m_busyOverlay->isHidden() && m_messageView->isHidden();
}

void ModelEditor::installShortcuts()
{
    const auto add = [this](const QKeySequence &keys, auto action) {
        QShortcut *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    for (int index = 0; index < MainTabView::kTabCount; ++index)
        add(QKeySequence(int(Qt::ALT) | (Qt::Key_1 + index)), [this, index] { showTabByKey(index); });
    const auto step = [this](int by) {
        const int count = MainTabView::kTabCount;
        showTabByKey((m_tabView->currentTab() + by + count) % count);
    };
    add(QKeySequence(int(Qt::CTRL) | Qt::Key_PageDown), [step] { step(1); });
    add(QKeySequence(int(Qt::CTRL) | Qt::Key_PageUp), [step] { step(-1); });
    add(QKeySequence::Open, [this] { showTabByKey(3); });
    add(QKeySequence::Save, [this] { showTabByKey(4); });
    // As the "Update Song List" button, whichever page is shown: when that button would take
    // a click.
    add(QKeySequence(Qt::Key_F5), [this] {
        if (tabsUsable() && m_tabView->songImportView()->updateButton()->isEnabled())
            m_tabView->songImportView()->updateButtonClicked();
    });
    // As the window manager's close, with the quit question.
    add(QKeySequence(int(Qt::CTRL) | Qt::Key_Q), [this] { window()->close(); });
    add(QKeySequence(int(Qt::CTRL) | Qt::Key_W), [this] { window()->close(); });
}

void ModelEditor::showTabByKey(int index)
{
    if (!tabsUsable())
        return;
    m_tabView->tabButton(index)->click();
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible())
        m_tabView->tabButton(index)->setFocus(Qt::TabFocusReason);
}

void ModelEditor::communicationResultChanged(int result)
{
    // A damaged performance is refused before it leaves: the link stays up, but the user has
    // to know nothing was sent.
    if (ResultCodes::isLinkFailure(result) || ResultCodes::messageIndex(result) == kResultPerformanceDamaged)
        showResultMessage(result);
}

void ModelEditor::libraryFileLoaded(int result)
{
    if (ResultCodes::isLinkFailure(result))
        return;
    const QStringList notes = model()->lastLoadNotes();
    if (ResultCodes::messageIndex(result) != kFileNoMessage || !notes.isEmpty())
        showResultMessage(result, notes);
    else if (!m_messageView->isHidden())
        m_messageView->dismiss();
    m_tabView->selectPage(0);
}

bool ModelEditor::acceptsFilesNow() const
{
    return !QApplication::activeModalWidget() && model()->communicationState() == kCommunicationIdle &&
           !model()->isLibraryBusy();
}

void ModelEditor::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls() || data->urls().isEmpty())
        return;
    const QString path = data->urls().first().toLocalFile();
    if (!LibraryFile::hasSuffix(QFileInfo(path).fileName()))
        return;
    if (acceptsFilesNow())
        event->acceptProposedAction();
}

void ModelEditor::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls() || data->urls().isEmpty())
        return;
    const QString path = data->urls().first().toLocalFile();
    if (!acceptsFilesNow())
        return;
    if (!m_messageView->isHidden())
        m_messageView->dismiss();
    if (m_tabView->openFile(path))
        event->acceptProposedAction();
}

bool ModelEditor::openFile(const QString &path)
{
    if (!model() || !acceptsFilesNow())
        return false;
    if (!m_messageView->isHidden())
        m_messageView->dismiss();
    return m_tabView->openFile(path);
}

bool ModelEditor::canClose(QCloseEvent *)
{
    if (model()->generalEditFlagForApp() != 1)
        return true;
    QMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QString());
    box.setText(ModelEditor::tr("Are you sure you want to quit this app?\nUnsaved data will be lost."));
    box.setWindowFlags(box.windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    QPushButton *cancel = box.addButton(ModelEditor::tr("Cancel"), QMessageBox::NoRole);
    QPushButton *quit = box.addButton(ModelEditor::tr("Quit"), QMessageBox::YesRole);
    box.setDefaultButton(cancel);
    box.exec();
    return box.clickedButton() == quit;
}

bool ModelEditor::handleNativeEvent(const QByteArray &, void *, long *result)
{
    // Volumes and display scale reach the editor through drivesChanged and
    // displayScaleChanged on this platform.
    if (result)
        *result = 0;
    return false;
}

void ModelEditor::drivesChanged()
{
    m_tabView->refreshDrives();
}

void ModelEditor::displayScaleChanged()
{
    loadBackground();
    update();
    m_tabView->reshowSongList();
    m_tabView->reshowFileTree();
}

void ModelEditor::hostWindowReady()
{
    if (!windowsPlaceThemselves())
        return;
    const QVariant saved = model()->settingValue(kWindowPositionKey);
    if (!saved.isValid())
        return;
    QList<QRect> available;
    for (const QScreen *screen : QGuiApplication::screens())
        available << screen->availableGeometry();
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect primaryAvailable = primary ? primary->availableGeometry() : QRect();
    window()->move(WindowPlacement::restoredPosition(saved.toPoint(), size(), available, primaryAvailable));
}

void ModelEditor::showEvent(QShowEvent *event)
{
    Editor::showEvent(event);
    if (m_watchingScreens)
        return;
    QWindow *handle = window()->windowHandle();
    if (!handle)
        return;
    m_watchingScreens = true;
    connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
        followScreen(screen);
        displayScaleChanged();
    });
    followScreen(handle->screen());
}

void ModelEditor::followScreen(QScreen *screen)
{
    disconnect(m_screenConnection);
    if (screen)
        m_screenConnection =
            connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ModelEditor::displayScaleChanged);
}
