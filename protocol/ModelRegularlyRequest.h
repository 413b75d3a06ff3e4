#pragma once

#include <QByteArray>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

class BulkLibTransfer;

// Sends one fixed request at a fixed interval and emits timeOut() for every period in which
// the previous request went unanswered. Starts disabled; its thread starts when it is first
// enabled.
class ModelRegularlyRequest : public QThread
{
    Q_OBJECT
public:
    // name: the thread's name for the system.
    ModelRegularlyRequest(BulkLibTransfer *transfer, const quint8 *message, int length, int intervalMs,
                          const QString &name, QObject *parent = nullptr);
    ~ModelRegularlyRequest() override;

    // Turns polling on and sends at once.
    void enable();
    void disable() { m_enabled.store(false, std::memory_order_relaxed); }
    bool isEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    // An answer arrived since the last request.
    void markAnswered() { m_answered.store(true, std::memory_order_relaxed); }
    // A new interval restarts the period, turns polling on and sends at once; the same
    // interval changes nothing.
    void setInterval(int intervalMs);
    int interval();

signals:
    void timeOut();

private:
    void run() override;
    void sendRequest();
    void startPolling();

    BulkLibTransfer *const m_transfer;
    const QByteArray m_message;
    std::mutex m_waitLock;
    std::condition_variable m_wake;
    bool m_wakePending = false; // guarded by m_waitLock
    bool m_stopping = false;    // guarded by m_waitLock
    bool m_started = false;     // guarded by m_waitLock
    bool m_running = false;     // guarded by m_waitLock
    int m_interval;             // guarded by m_waitLock
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_answered{false};
};
