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
    // Builds the hidden pages and what they put off while the window was being made: the
    // window's first picture shows only the first page. Any use of a page builds it earlier.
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
