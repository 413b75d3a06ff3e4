#pragma once

#include "app/Editor.h"
#include "model/ModelMemAPIAssistant.h"

#include <QPixmap>

class BackupFlow;
class BusyOverlay;
class ConnectionStateWidget;
class MainTabView;
class MessageView;
class MountTableWatcher;
class QScreen;

// The program's editor: the 640 by 480 widget that fills the main window. It paints the
// background, hosts the tabs and pages, the connection indicator, the message overlay and the
// busy overlay, and turns the model's results into messages.
class ModelEditor : public Editor, public ModelMemAPIAssistant
{
    Q_OBJECT

public:
    ModelEditor(void *host, ModelMemAPI *model);
    ~ModelEditor() override;

    bool handleNativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void hostWindowReady() override;
    bool openFile(const QString &path) override;
    bool canClose(QCloseEvent *event) override;

    void connectionStateChanged(int state) override;
    void communicationStateChanged(int state) override;
    void communicationResultChanged(int result) override;
    void libraryFileLoaded(int result) override;

    MainTabView *tabView() const { return m_tabView; }
    MessageView *messageView() const { return m_messageView; }
    ConnectionStateWidget *connectionStateWidget() const { return m_connectionStateWidget; }
    BusyOverlay *busyOverlay() const { return m_busyOverlay; }
    BackupFlow *backupFlow() const { return m_backupFlow; }

    // Where the window manager lets a window place itself; Wayland does not.
    static bool windowsPlaceThemselves();
    // Whether a dropped or handed-over file can be opened now: no question is open, no
    // transfer runs and no file is being loaded or saved.
    bool acceptsFilesNow() const;
    // Whether the tabs take a click now, and so the keys that stand for one: not while a
    // transfer runs or a message is up.
    bool tabsUsable() const;
    // The message of a transfer's result, with notes on what else happened, a line each.
    void showResultMessage(int result, const QStringList &notes = {});

signals:
    // The window's first picture is on the screen: what it did not need can be made now.
    void firstPictureShown();

public slots:
    // A volume came or went.
    void drivesChanged();
    // The window's screen or its scale changed.
    void displayScaleChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void loadBackground();
    // "Receiving... 12 kB", "Sending... 4 kB of 7 kB".
    QString progressText() const;
    void followScreen(QScreen *screen);
    void installShortcuts();
    // Shows a tab as its button would, for a key; the focus goes to the tab when the page
    // does not take it.
    void showTabByKey(int index);

    MainTabView *m_tabView = nullptr;
    MessageView *m_messageView = nullptr;
    ConnectionStateWidget *m_connectionStateWidget = nullptr;
    BusyOverlay *m_busyOverlay = nullptr;
    BackupFlow *m_backupFlow = nullptr;
    bool m_exportingAllSongs = false;
    QPixmap m_backgroundColumn;
    QPixmap m_backgroundMark;
    QPointF m_markPlace;
    MountTableWatcher *m_mountTableWatcher = nullptr;
    bool m_watchingScreens = false;
    bool m_painted = false;
    QMetaObject::Connection m_screenConnection;
};
