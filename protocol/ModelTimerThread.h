#pragma once

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

// A one-shot watchdog: once armed, it fires when a whole period passed without a re-arm,
// that is between one and two periods after the last arm(). Firing runs the call-back on this
// thread, then emits timeOut().
class ModelTimerThread : public QThread
{
    Q_OBJECT
public:
    using Callback = void (*)(void *object);

    // name: the thread's name for the system.
    ModelTimerThread(int timeoutMs, const QString &name, QObject *parent = nullptr);
    ~ModelTimerThread() override;

    // Starts the thread at the priority of the calling thread; the first arm() does so when
    // nothing did before (a link that never transfers needs no watchdog thread).
    void startWatchdog();
    void setCallback(Callback callback, void *object);
    void arm()
    {
        m_armed.store(true, std::memory_order_relaxed);
        m_restarted.store(true, std::memory_order_relaxed);
        if (!m_started.load(std::memory_order_acquire))
            startWatchdog();
    }
    void disarm() { m_armed.store(false, std::memory_order_relaxed); }
    bool isArmed() const { return m_armed.load(std::memory_order_relaxed); }
    int timeout() const { return m_timeout; }

signals:
    void timeOut();

private:
    void run() override;

    std::mutex m_waitLock;
    std::condition_variable m_wake;
    bool m_stopping = false; // guarded by m_waitLock
    bool m_running = false;  // guarded by m_waitLock
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_restarted{false};
    const int m_timeout;
    std::recursive_mutex m_callbackLock;
    Callback m_callback = nullptr;
    void *m_object = nullptr;
};
