#include "usb/BulkTransferThread.h"

#include "usb/ThreadName.h"

#include <system_error>

BulkTransferThread::BulkTransferThread(BulkTransferThreadClient *client, int capacity, const char *name)
    : m_client(client), m_buffer(capacity), m_name(name)
{
}

BulkTransferThread::~BulkTransferThread()
{
    stopAndWait();
}

void BulkTransferThread::restart(QThread::Priority)
{
    {
        std::lock_guard<CircularBuffer> lock(m_buffer);
        m_stopping = false;
        if (m_loopActive)
            return;
        m_loopActive = true;
    }
    // A loop that already decided to end may still be returning; let it go first.
    if (m_thread.joinable())
        m_thread.join();
    try {
        m_thread = std::thread([this] {
            ThreadName::setCurrent(m_name);
            run();
        });
    } catch (const std::system_error &) {
        // Out of threads: stay stopped; the protocol layer times out as for a lost packet.
        std::lock_guard<CircularBuffer> lock(m_buffer);
        m_loopActive = false;
    }
}

void BulkTransferThread::requestStop()
{
    std::lock_guard<CircularBuffer> lock(m_buffer);
    m_stopping = true;
    m_wake.notify_all();
}

bool BulkTransferThread::isRunning()
{
    std::lock_guard<CircularBuffer> lock(m_buffer);
    return m_loopActive;
}

void BulkTransferThread::stopAndWait()
{
    requestStop();
    if (m_thread.joinable())
        m_thread.join();
}

bool BulkTransferThread::pushRecord(const quint8 *bytes, int length, int waitForRoomMs, bool endsMessage)
{
    if (length < 0 || (!bytes && length > 0))
        return false;
    const qint64 needed = qint64(length) + qint64(sizeof(quint32));
    bool queued = false;
    bool wake = false;
    {
        std::unique_lock<CircularBuffer> lock(m_buffer);
        if (waitForRoomMs > 0 && needed <= m_buffer.capacity())
            m_wake.wait_for(lock, std::chrono::milliseconds(waitForRoomMs),
                            [&] { return m_stopping || qint64(m_buffer.freeSpace()) >= needed; });
        if (!m_stopping && qint64(m_buffer.freeSpace()) >= needed) {
            const int before = m_buffer.count();
            const quint32 size = quint32(length);
            m_buffer.write(&size, int(sizeof size));
            m_buffer.write(bytes, length);
            queued = true;
            // An idle thread waits on an empty ring; one that holds records is draining them,
            // and a gathering one waits for half a ring: waking it for every packet would
            // only cost a system call per packet.
            const int half = m_buffer.capacity() / 2;
            if (endsMessage)
                m_messageEnded = true;
            wake = m_gathering ? (before < half && m_buffer.count() >= half) || endsMessage : before == 0;
        }
    }
    if (wake)
        m_wake.notify_all();
    return queued;
}

void BulkTransferThread::takeRecord(std::vector<quint8> &record)
{
    quint32 size = 0;
    m_buffer.read(&size, int(sizeof size));
    const int length = int(qMin<quint32>(size, quint32(m_buffer.count())));
    record.resize(std::size_t(length));
    m_buffer.read(record.data(), length);
}

void BulkTransferThread::run()
{
    std::unique_lock<CircularBuffer> lock(m_buffer);
    for (;;) {
        if (m_buffer.count() > 0) {
            drain(lock);
            continue;
        }
        if (m_stopping)
            break;
        m_wake.wait(lock);
    }
    m_loopActive = false;
}
