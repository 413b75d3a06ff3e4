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
    // Builds what the hidden pages put off while the window was being made.
    void prepareHiddenPages();
    void reshowSongList();
    void reshowFileTree();

    MainTabButton *tabButton(int index) const { return m_tabButtons[index]; }
    // The tab shown now.
    int currentTab() const;
    QWidget *page(int index) const;
    PerformanceRecallView *recallView() const { return m_recallView; }
    SongImportView *songImportView() const { return m_songImportView; }
    SettingsView *settingsView() const { return m_settingsView; }
    FileView *fileView() const { return m_fileView; }

public slots:
    void tabButtonClicked();

private:
    void showTab(int index);

    ModelMemAPI *m_model;
    MessageView *m_messageView;
    MainTabButton *m_tabButtons[kTabCount];
    PerformanceRecallView *m_recallView;
    SongImportView *m_songImportView;
    SettingsView *m_settingsView;
    FileView *m_fileView;
};
