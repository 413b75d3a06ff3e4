#include "protocol/ModelRegularlyRequest.h"

#include "usb/BulkLibTransfer.h"

#include <chrono>

ModelRegularlyRequest::ModelRegularlyRequest(BulkLibTransfer *transfer, const quint8 *message, int length,
                                             int intervalMs, const QString &name, QObject *parent)
    : QThread(parent), m_transfer(transfer),
      m_message(reinterpret_cast<const char *>(message), qMax(0, length)), m_interval(intervalMs)
{
    // Qt gives the system thread this name when it starts.
    setObjectName(name);
}

void ModelRegularlyRequest::startPolling()
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    start(QThread::LowPriority);
    // Out of threads: there is no loop whose end the destructor could wait for.
    if (!isRunning())
        m_running = false;
}

ModelRegularlyRequest::~ModelRegularlyRequest()
{
    {
        std::unique_lock<std::mutex> lock(m_waitLock);
        m_stopping = true;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return !m_running; });
    }
    wait();
}

void ModelRegularlyRequest::sendRequest()
{
    if (m_transfer && !m_message.isEmpty())
        m_transfer->send(reinterpret_cast<const quint8 *>(m_message.constData()), m_message.size());
}

void ModelRegularlyRequest::enable()
{
    startPolling();
    {
        // Under the thread's lock, so whatever the caller set up before (signal connections
        // among it) is seen by the thread before it first reports.
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_enabled.store(true, std::memory_order_relaxed);
    }
    sendRequest();
}

void ModelRegularlyRequest::setInterval(int intervalMs)
{
    {
        std::lock_guard<std::mutex> lock(m_waitLock);
        if (intervalMs == m_interval)
            return;
        m_enabled.store(false, std::memory_order_relaxed);
        m_interval = intervalMs;
        m_wakePending = true;
    }
    m_wake.notify_all();
    enable();
}

int ModelRegularlyRequest::interval()
{
    std::lock_guard<std::mutex> lock(m_waitLock);
    return m_interval;
}

void ModelRegularlyRequest::run()
{
    std::unique_lock<std::mutex> lock(m_waitLock);
    while (!m_stopping) {
        const bool woken = m_wake.wait_for(lock, std::chrono::milliseconds(m_interval),
                                           [this] { return m_stopping || m_wakePending; });
        m_wakePending = false;
        // A wake restarts the period without sending.
        if (woken || !m_enabled.load(std::memory_order_relaxed))
            continue;
        if (!m_answered.load(std::memory_order_relaxed)) {
            lock.unlock();
            emit timeOut();
            lock.lock();
        }
        m_answered.store(false, std::memory_order_relaxed);
        lock.unlock();
        sendRequest();
        lock.lock();
    }
    m_running = false;
    m_wake.notify_all();
}
