#pragma once

#include "usb/BulkLibTransferAssistant.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class BulkLibTransfer;
class IUsbBulkDriver;
class ModelMemAPI;
class ModelMidiDataAnalyzer;
class ModelMidiParser;
class ModelRegularlyRequest;
class ModelTimerThread;

// Speaks the instrument protocol: opens the chosen instrument's port, learns its firmware and
// protocol, polls its busy state, runs the four transfers (receive and send a performance,
// receive the song list and a song) and reports every outcome in the model's parameters.
// Work done on the link's and timers' threads reaches views through queued signals whose
// slots run on the GUI thread.
class ModelCommunicationManager : public QObject, public BulkLibTransferAssistant
{
    Q_OBJECT
public:
    ModelCommunicationManager(ModelMemAPI *model, std::unique_ptr<IUsbBulkDriver> driver);
    ~ModelCommunicationManager() override;

    // Each starts a transfer and refuses unless the link is online and idle. A send also
    // refuses a damaged performance, with *damaged set.
    bool requestPerformance();
    bool sendPerformance(bool *damaged = nullptr);
    bool requestSongList();
    // What becomes of a song once it arrived: written to the export folder as a Standard MIDI
    // File (the window's drag and the tool's export-song), or only kept for lastSongData(), for
    // a caller that converts it itself later and wants the link free for its next request.
    enum SongHandling { ExportSong, KeepSongData };
    bool requestSongData(int songNumber, SongHandling handling = ExportSong);

    void selectDevice(int index);
    QStringList deviceNames();
    int currentDeviceIndex();
    bool isPendingStepDone(int code);

    // What ended the latest transfer that failed, as far as the link could tell.
    enum FailureCause {
        kNoCause,
        kNoAnswer,          // the watchdog ran out before any of the answer came
        kAnswerBrokeOff,    // the watchdog ran out after part of the answer had come
        kDamagedMessage,    // a message failed its checks
        kWriteRefused,      // the instrument answered the write with a failure
        kAnswersOutOfOrder, // the final answer came before an intermediate one
        kWriteFailed,       // the request could not be written to the port
        kPortClosed,        // the port closed under the transfer
        kBytesLost,         // the link lost incoming bytes during the transfer
        kIncompleteAnswer,  // the answer ended without a part it must have, or with one twice
    };
    FailureCause lastFailureCause();
    // Whether the chosen instrument's port closed under the link, and no port has opened since:
    // every transfer fails for that reason now.
    bool connectionClosed() const { return m_connectionClosed.load(); }
    // Bytes of the performance or song received so far by the running transfer.
    qint64 receivedBytes();
    // Bytes of the running send that have left, and its size; 0 and 0 when none runs.
    qint64 sentBytes();
    qint64 sendSize();
    // Whether the latest failed send turned Auto Sync off (it was on).
    bool autoSyncTurnedOff();
    bool isFirmwareVersionReceived();
    // Counts the performances received and stored, so that a caller can tell whether the one
    // it asked for arrived.
    quint64 receivedPerformanceCount() const { return m_receivedPerformances; }
    // The bulk dumps of the latest song taken in, exactly as the instrument sent them, and
    // the song data they carried.
    QByteArray lastSongBulk();
    QByteArray lastSongData();

    // Set by the model while it blocks the GUI thread waiting for a transfer: worker threads
    // then complete the transfer themselves.
    void setSynchronousHandling(bool on) { m_synchronousHandling = on; }
    bool synchronousHandling() const { return m_synchronousHandling; }

    void dataReceived(const quint8 *data, int length) override;
    void deviceStateChanged() override;
    void bytesLost() override;

    static constexpr int kPollIntervalMs = 500;
    static constexpr int kReceiveTimeoutMs = 1000;
    static constexpr int kSendTimeoutMs = 3000;

signals:
    // `transfer` names what the notification belongs to; the GUI thread drops one that a later
    // transfer or device choice has made stale.
    void successNotification(int result, QVariant value, bool isFinished, bool dataWritten, quint64 transfer);
    void errorNotification(int result, quint64 transfer);
    void deviceStateChangedNotification();

public slots:
    void statusTimeout();
    void firmwareVersionTimeout();
    void communicationTimeout();
    void errorHandling(int result);
    void successHandling(int result, QVariant value, bool isFinished, bool dataWritten);
    void receivedDeviceStateChangedEvent();
    bool isCompatibleProtocolVersionWithDevice(int version);

private slots:
    void deliverSuccess(int result, QVariant value, bool isFinished, bool dataWritten, quint64 transfer);
    void deliverError(int result, quint64 transfer);
    void deliverTimeout(quint64 transfer);

private:
    bool canStartTransfer();
    // One per kind of incoming message, on the thread that delivered it.
    void receivedStatus();
    void receivedFirmwareVersion();
    void receivedTransferAnswer(int code);
    void receivedFaultyMessage(int code, const std::vector<quint8> &message);
    // One per kind of answer the GUI thread (or a synchronous worker) completes. The song list
    // and song data ones are false when they ended the transfer as failed.
    int takeFirmwareVersion(quint64 answer, bool gui);
    void takePerformance(bool dataWritten, bool gui);
    bool takeSongList();
    bool takeSongData(int songNumber);
    void takeStatus(int busy);
    // A new transfer begins: what is still queued for earlier ones becomes stale.
    void beginTransfer(int state);
    // On a watchdog's thread; the firing counts only while the transfer it watched still waits.
    static void watchdogCallback(void *manager);
    void watchdogTimeout();
    void setCommunicationState(int value, bool force);
    void setCommunicationResult(int value, bool force);
    void setAndAnnounce(unsigned id, int value);
    void resetTransfer();
    void updateConnectionState(int state);
    void failTransfer();
    // Whether this thread completes a final answer itself (the model waits on the GUI thread).
    bool handleSynchronously(int code, const QVariant &value);
    bool sendBytes(const QByteArray &bytes);
    // Sends for the running transfer, which fails at once when the bytes cannot be written.
    void sendOrFail(const QByteArray &bytes);

    ModelMemAPI *const m_model;
    std::unique_ptr<BulkLibTransfer> m_transfer;
    std::unique_ptr<ModelRegularlyRequest> m_statusPoll;
    std::unique_ptr<ModelRegularlyRequest> m_firmwarePoll;
    std::unique_ptr<ModelTimerThread> m_receiveTimer;
    std::unique_ptr<ModelTimerThread> m_sendTimer;
    std::unique_ptr<ModelMidiDataAnalyzer> m_analyser;
    std::unique_ptr<ModelMidiParser> m_parser;
    QStringList m_deviceNames;
    // Awaited answers: analysis code -> 1 for an intermediate step, 2 for the final one.
    QHash<int, int> m_pendingRequests;
    std::recursive_mutex m_lock;
    qint32 m_deviceProtocolVersion = 0;
    // Counted up for every transfer and every device choice; m_sessionId only for the latter.
    // Both under m_lock.
    quint64 m_transferId = 0;
    quint64 m_sessionId = 0;
    // The transfer whose end the GUI thread has announced; whatever is still queued for it
    // (the link's thread may have ended it too, the other way) is stale. Under m_lock.
    quint64 m_announcedEnd = 0;
    std::atomic<bool> m_synchronousHandling{false};
    std::atomic<quint64> m_receivedPerformances{0};
    QByteArray m_lastSongBulk;
    QByteArray m_lastSongData;
    SongHandling m_songHandling = ExportSong;
    bool m_noDevice = true;
    // The port of the chosen instrument was opened and has not been seen closed since.
    bool m_portOpen = false;
    std::atomic<bool> m_connectionClosed{false};
    // The name of the instrument whose port opened last.
    QString m_openedDevice;
    // Read without the lock: the window asks while the model's store is locked (in a
    // notification), and the link's threads take this lock before the store's.
    std::atomic<FailureCause> m_failureCause{kNoCause};
    // Sets the cause unless one is known already for this transfer.
    void noteFailure(FailureCause cause);
    // A send failed or was refused: Auto Sync goes off, and that is remembered for the message.
    void switchAutoSyncOffAfterSend();
    std::atomic<bool> m_autoSyncTurnedOff{false};
    // Some of the running transfer's answer has come, so a time-out means it broke off.
    bool m_answerStarted = false;
    qint64 m_sendStart = 0;
    qint64 m_sendSize = 0;
};
