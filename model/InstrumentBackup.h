#pragma once

#include "model/BackupFolder.h"
#include "model/ModelMemAPIAssistant.h"
#include "songsmf/SongListEntry.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

class ModelMemAPI;

// Backs up what the instrument lets be read into a BackupFolder, one transfer after another,
// without blocking the thread it runs on: the performance (read twice, the reads compared),
// the song list and every song not yet in the folder. A failed item is recorded with its
// cause and the rest still go; cancel() stops after the item in flight. The window and the
// tool both run it; it lives on the GUI thread, as the model's transfers are started there.
class InstrumentBackup : public QObject, public ModelMemAPIAssistant
{
    Q_OBJECT

public:
    enum Outcome {
        Complete,   // every item is in the folder, which has its final name
        Incomplete, // some items are missing; the .partial folder and its manifest say which
        Stopped,    // cancelled; the .partial folder keeps what came
        Failed,     // nothing could be kept (errorString says why)
    };
    Q_ENUM(Outcome)

    explicit InstrumentBackup(ModelMemAPI *model, QObject *parent = nullptr);
    ~InstrumentBackup() override;

    // A new backup in parentFolder, or the rest of the stopped one at partialFolder. False
    // with errorString() when it cannot start; finished() follows a true.
    bool start(const QString &parentFolder);
    bool resume(const QString &partialFolder);
    // Loads the performance of a backup folder (checked against its manifest first) or of a
    // library file, sends it, reads it back and compares: Complete when the instrument kept
    // it as sent, Incomplete naming the blocks that differ (missing()), Failed otherwise.
    // Songs are not sent: the instrument takes none back.
    bool restore(const QString &path);
    void cancel();
    bool isRunning() const { return m_step != Step::Idle; }

    // The folder: NAME.partial until the backup is complete, NAME after.
    QString path() const { return m_folder.path(); }
    // One line per item that could not be backed up: what, and why.
    QStringList missing() const { return m_missing; }
    QString errorString() const { return m_error; }
    // The song list's length once it came, else -1.
    int songCount() const { return m_songs.isEmpty() && !m_listed ? -1 : int(m_songs.size()); }

    // The next item starts as soon as the link says the last one ended.
    void connectionStateChanged(int) override;
    void communicationStateChanged(int) override;

signals:
    // Before each item: which, in words for a progress line ("song 12 of 40"), and its name
    // where it has one.
    void progress(const QString &step, const QString &name);
    void finished(InstrumentBackup::Outcome outcome);

private:
    enum class Step { Idle, Performance, SecondRead, SongList, Song, RestoreSend, RestoreRead };
    enum class Phase { WaitingForLink, Transferring };
    // A song that arrived and is written to the folder once the next request is on its way.
    struct ArrivedSong
    {
        SongListEntry entry;
        QByteArray bulk;
        QByteArray data;
    };

    bool begin();
    void poll();
    void startStep();
    void transferEnded(int result);
    void itemFailed(const QString &cause);
    void nextStep();
    void nextSong();
    void finish();
    void restoreStepEnded(int result);
    // Each gives the cause when what arrived could not be kept, else an empty string.
    QString keepPerformance();
    QString keepSong(const ArrivedSong &arrived);
    void keepArrivedSong();
    void songMissing(const SongListEntry &entry, const QString &cause);
    QString linkCause() const;
    QString resultCause(int result) const;

    ModelMemAPI *m_model;
    BackupFolder m_folder;
    QTimer m_poll;
    QElapsedTimer m_waited;
    QElapsedTimer m_manifestSaved;
    Step m_step = Step::Idle;
    Phase m_phase = Phase::WaitingForLink;
    bool m_cancelled = false;
    bool m_listed = false;
    bool m_performanceKept = false;
    QByteArray m_firstRead;
    QByteArray m_sent;
    quint32 m_sentProtocol = 0;
    QList<SongListEntry> m_songs;
    int m_songIndex = -1;
    std::optional<ArrivedSong> m_arrived;
    QStringList m_missing;
    QString m_error;
};
