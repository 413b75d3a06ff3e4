#pragma once

#include "model/ModelMemAPIAssistant.h"
#include "songsmf/SongListEntry.h"

#include <QList>
#include <QObject>
#include <QStringList>

class QWidget;

// Saves every song of the list into one folder, one song after another: each is fetched as a
// press on its tile fetches it, then copied into the folder under a free name, so nothing
// there is replaced. Each song is asked for from the event loop once the link is idle, never
// from inside a notification; a cancel (Escape in the window, mostly on the busy overlay) takes
// effect between two songs.
class AllSongsExport : public QObject, public ModelMemAPIAssistant
{
    Q_OBJECT

public:
    // The songs are those of the model's list now; later changes to the list do not count.
    // Escape cancels while a widget of window has the keyboard, unless a message or a dialog
    // takes it.
    AllSongsExport(ModelMemAPI *model, const QString &folder, QWidget *window, QObject *parent);
    ~AllSongsExport() override;

    void start();
    // The song on its way is still saved; no other is asked for.
    void cancel();
    bool isRunning() const { return m_running; }

    // Whether every song was saved.
    bool isComplete() const { return m_saved == m_songs.size(); }
    // What the user is told at the end: how many were saved and where, and which were not and
    // why, a sentence a line.
    QString report() const;

    void communicationStateChanged(int state) override;
    void communicationResultChanged(int result) override;

signals:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestNext();
    void songDone();
    // Ends before the songs not yet asked for, which are not saved for that reason.
    void stop(const QString &reason);
    void finish();

    QString m_folder;
    QWidget *m_window;
    QList<SongListEntry> m_songs;
    // The song being fetched or last fetched.
    int m_index = -1;
    int m_saved = 0;
    // Song name and why, for each song not saved.
    QList<QPair<QString, QString>> m_failures;
    QString m_stopReason;
    // The result of the running song's transfer and, on success, the file it made.
    int m_result = -1;
    QString m_exported;
    bool m_running = false;
    bool m_fetching = false;
    bool m_waitingForIdle = false;
    bool m_cancelled = false;
};
