/*
 * Runs the watchdog loop. Each pass clears the restart flag and sleeps one period. It fires only
 * if the watchdog is still armed and no arm() raised the restart flag during that sleep. The
 * destructor and run() pass shutdown to each other under m_waitLock, so wait() joins the thread
 * only after its loop has ended.
 */
#include "protocol/ModelTimerThread.h"

#include <chrono>

ModelTimerThread::ModelTimerThread(int timeoutMs, const QString &name, QObject *parent)
    : QThread(parent), m_timeout(timeoutMs)
{
    // Qt gives the system thread this name when it starts.
    setObjectName(name);
}

ModelTimerThread::~ModelTimerThread()
{
    {
        std::unique_lock<std::mutex> lock(m_waitLock);
        m_stopping = true;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return !m_running; });
    }
    wait();
}

void ModelTimerThread::startWatchdog()
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    if (m_started.load(std::memory_order_relaxed))
        return;
    m_started.store(true, std::memory_order_release);
    m_running = true;
    start(QThread::InheritPriority);
    // Out of threads: there is no loop whose end the destructor could wait for.
    if (!isRunning())
        m_running = false;
}

void ModelTimerThread::setCallback(Callback callback, void *object)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackLock);
    m_callback = callback;
    m_object = object;
}

void ModelTimerThread::run()
{
    std::unique_lock<std::mutex> lock(m_waitLock);
    while (!m_stopping) {
        // Cleared before the sleep, so an arm() made during this period postpones firing by one
        // more whole period.
        m_restarted.store(false, std::memory_order_relaxed);
        m_wake.wait_for(lock, std::chrono::milliseconds(m_timeout), [this] { return m_stopping; });
        if (m_stopping || !m_armed.load(std::memory_order_relaxed) ||
            m_restarted.load(std::memory_order_relaxed))
            continue;
        // Disarmed before calling out, so one arm() fires at most once.
        m_armed.store(false, std::memory_order_relaxed);
        lock.unlock();
        {
            // Held across the call so setCallback() can't swap the function and its object in the
            // middle of it. The mutex is recursive, so the call-back may itself call
            // setCallback().
            std::lock_guard<std::recursive_mutex> callbackLock(m_callbackLock);
            if (m_callback)
                m_callback(m_object);
        }
        emit timeOut();
        lock.lock();
    }
    m_running = false;
    m_wake.notify_all();
}
