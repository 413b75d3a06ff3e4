#pragma once

#include <QWidget>

class FileView;
class MainTabButton;
class MessageView;
class ModelMemAPI;
class PerformanceRecallView;
class SettingsView;
class SongImportView;

// The page area and the five tabs along the bottom of the window.
class MainTabView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTabCount = 5;

    MainTabView(QWidget *parent, ModelMemAPI *model, MessageView *messageView);

    // Shows tab index as if its button had been clicked; nothing for an index beyond the tabs.
    void selectPage(int index);
    bool openFile(const QString &path);
    void refreshDrives();
    // Builds the hidden pages, which the window's first picture does not show. Any use of a
    // page builds it earlier. The file page's folder tree (a file system model with its
    // threads and folder watches) waits for the page's first show: a session that never opens
    // Load or Save never pays for it.
    void prepareHiddenPages();
    void reshowSongList();
    void reshowFileTree();

    MainTabButton *tabButton(int index) const { return m_tabButtons[index]; }
    // The tab shown now.
    int currentTab() const;
    QWidget *page(int index);
    PerformanceRecallView *recallView() const { return m_recallView; }
    SongImportView *songImportView();
    SettingsView *settingsView();
    FileView *fileView();

signals:
    // The Setup page's "Back Up..." and "Restore...".
    void backUpRequested();
    void restoreRequested();
    // The Song Import page's Export All Songs began or ended.
    void allSongsExportRunning(bool running);

public slots:
    void tabButtonClicked();

private:
    void showTab(int index);
    void buildHiddenPages();

    ModelMemAPI *m_model;
    MessageView *m_messageView;
    MainTabButton *m_tabButtons[kTabCount];
    PerformanceRecallView *m_recallView;
    SongImportView *m_songImportView = nullptr;
    SettingsView *m_settingsView = nullptr;
    FileView *m_fileView = nullptr;
};
