/*
 * Shows one page at a time above a row of five tab buttons. The recall page is built at once; the
 * Song Import, Setup and file pages are built together on first need. Load and Save share one
 * FileView, which is switched by mode. buildHiddenPages does its work once, and every accessor
 * that needs a lazy page calls it first, while the refresh and reshow methods skip pages not yet
 * built. showTab checks one button, shows the new page and only then hides the others.
 */
#include "app/MainTabView.h"

#include "app/MainTabButton.h"
#include "views/FileView.h"
#include "views/PerformanceRecallView.h"
#include "views/SettingsView.h"
#include "views/SongImportView.h"

#include <QKeySequence>

namespace {
const QRect kGeometry(0, 41, 640, 439);
constexpr int kButtonTop = 376;
// 640 / 5 gives 128-pixel buttons; 439 - 376 gives them a height of 63.
constexpr int kButtonWidth = 640 / MainTabView::kTabCount;
constexpr int kButtonHeight = 439 - kButtonTop;
// QT_TRANSLATE_NOOP only marks the strings; tr() in the "MainTabView" context translates them
// later, and "\n" splits a label into the button's two lines.
const char *const kLabels[MainTabView::kTabCount] = {
    QT_TRANSLATE_NOOP("MainTabView", "Recall"), QT_TRANSLATE_NOOP("MainTabView", "Song\nImport"),
    QT_TRANSLATE_NOOP("MainTabView", "Setup"), QT_TRANSLATE_NOOP("MainTabView", "Load"),
    QT_TRANSLATE_NOOP("MainTabView", "Save")};
// The keys that show each tab besides Alt and its number, for the tooltips.
const char *const kMoreKeys[MainTabView::kTabCount] = {"", "", "", "Ctrl+O", "Ctrl+S"};
} // namespace

MainTabView::MainTabView(QWidget *parent, ModelMemAPI *model, MessageView *messageView)
    : QWidget(parent), m_model(model), m_messageView(messageView)
{
    setGeometry(kGeometry);

    m_recallView = new PerformanceRecallView(this, m_model, m_messageView);

    for (int index = 0; index < kTabCount; ++index) {
        MainTabButton *button = new MainTabButton(this, index);
        button->setGeometry(kButtonWidth * index, kButtonTop, kButtonWidth, kButtonHeight);
        button->setLabel(tr(kLabels[index]));
        // In the keyboard's own words of the user's language ("Strg" in German).
        QString keys = QKeySequence(Qt::ALT | (Qt::Key_1 + index)).toString(QKeySequence::NativeText);
        // An empty entry means no extra key. Load's tooltip, for example, becomes "Load (Alt+4,
        // Ctrl+O)" in the platform's key names.
        if (kMoreKeys[index][0] != '\0')
            keys += QStringLiteral(", ") +
                    QKeySequence(QLatin1String(kMoreKeys[index])).toString(QKeySequence::NativeText);
        // The accessible name is the label joined onto one line, so the tooltip reads "Song
        // Import", not two lines.
        button->setToolTip(tr("%1 (%2)").arg(button->accessibleName(), keys));
        connect(button, &QPushButton::clicked, this, &MainTabView::tabButtonClicked);
        m_tabButtons[index] = button;
    }

    // Only Recall starts checked and shown; the other pages do not exist yet.
    for (int index = 0; index < kTabCount; ++index)
        m_tabButtons[index]->setChecked(index == 0);
    m_recallView->show();
}

void MainTabView::buildHiddenPages()
{
    // m_fileView is created last, so once it is set all three lazy pages exist.
    if (m_fileView)
        return;
    m_songImportView = new SongImportView(this, m_model, m_messageView);
    connect(m_songImportView, &SongImportView::allSongsExportRunning, this,
            &MainTabView::allSongsExportRunning);
    m_settingsView = new SettingsView(this, m_model, nullptr, parentWidget());
    // The Setup page's backup and restore requests are passed on unchanged as this view's signals.
    connect(m_settingsView, &SettingsView::backUpRequested, this, &MainTabView::backUpRequested);
    connect(m_settingsView, &SettingsView::restoreRequested, this, &MainTabView::restoreRequested);
    m_fileView = new FileView(this, m_model, m_messageView);
    // Made after the tabs, the pages still come before them for the Tab key, in their order.
    QWidget *previous = m_recallView;
    for (QWidget *page : {static_cast<QWidget *>(m_songImportView), static_cast<QWidget *>(m_settingsView),
                          static_cast<QWidget *>(m_fileView)}) {
        page->hide();
        // Chains each page after the previous one: recall, song import, settings, file.
        QWidget::setTabOrder(previous, page);
        previous = page;
    }
}

SongImportView *MainTabView::songImportView()
{
    buildHiddenPages();
    return m_songImportView;
}

SettingsView *MainTabView::settingsView()
{
    buildHiddenPages();
    return m_settingsView;
}

FileView *MainTabView::fileView()
{
    buildHiddenPages();
    return m_fileView;
}

int MainTabView::currentTab() const
{
    for (int index = 0; index < kTabCount; ++index) {
        if (m_tabButtons[index]->isChecked())
            return index;
    }
    // Reached only if no button is checked, which falls back to the first tab.
    return 0;
}

QWidget *MainTabView::page(int index)
{
    // Recall always exists; any other index builds the lazy pages first, so 1 to 4 never return
    // null.
    if (index > 0)
        buildHiddenPages();
    switch (index) {
    case 0:
        return m_recallView;
    case 1:
        return m_songImportView;
    case 2:
        return m_settingsView;
    case 3:
    case 4:
        return m_fileView;
    default:
        return nullptr;
    }
}

void MainTabView::tabButtonClicked()
{
    for (int index = 0; index < kTabCount; ++index) {
        // The clicked button is found by sender(); a call from anything that is not a tab button
        // does nothing.
        if (sender() == m_tabButtons[index]) {
            showTab(index);
            return;
        }
    }
}

void MainTabView::selectPage(int index)
{
    if (index < 0 || index >= kTabCount)
        return;
    showTab(index);
}

void MainTabView::showTab(int index)
{
    buildHiddenPages();
    // Every button is set explicitly, because clicking the already-checked tab toggles it off and
    // this checks it again.
    for (int i = 0; i < kTabCount; ++i)
        m_tabButtons[i]->setChecked(i == index);
    // The mode is set before the page is shown, so the file page never appears in the old mode.
    if (index == 3 || index == 4)
        m_fileView->setMode(index == 3 ? FileView::LoadMode : FileView::SaveMode);
    // The new page first: hiding the page that has the keyboard would hand the focus along the
    // Tab order, and a screen reader would name each control it passes.
    QWidget *shown = page(index);
    shown->show();
    // page(3) and page(4) are the same widget, so showing Load or Save leaves that shared page
    // visible.
    for (int other = 0; other < kTabCount; ++other) {
        if (page(other) != shown)
            page(other)->hide();
    }
}

bool MainTabView::openFile(const QString &path)
{
    // Builds the pages if needed and loads without switching to the Load tab.
    return fileView()->load(path);
}

void MainTabView::prepareHiddenPages()
{
    buildHiddenPages();
}

// Pages not built yet read the drives, the list and the tree when they are.
void MainTabView::refreshDrives()
{
    // Before the file page exists there is nothing to refresh; it reads the drives itself when
    // built.
    if (m_fileView)
        m_fileView->watchDrives();
}

void MainTabView::reshowSongList()
{
    if (m_songImportView)
        m_songImportView->reshowList();
}

void MainTabView::reshowFileTree()
{
    if (m_fileView)
        m_fileView->reshowTree();
}
