#include "usb/UsbBulkPortOutputThread.h"

#include "usb/BulkTransferThreadClient.h"

UsbBulkPortOutputThread::UsbBulkPortOutputThread(BulkTransferThreadClient *client, int capacity)
    : BulkTransferThread(client, capacity, "link-output")
{
}

UsbBulkPortOutputThread::~UsbBulkPortOutputThread()
{
    stopAndWait();
}

bool UsbBulkPortOutputThread::queue(const quint8 *bytes, int length)
{
    if (length < 0 || (!bytes && length > 0))
        return false;
    bool wasEmpty = false;
    bool queued = false;
    {
        std::lock_guard<CircularBuffer> lock(m_buffer);
        wasEmpty = m_buffer.count() == 0;
        if (!m_stopping && m_buffer.freeSpace() >= length) {
            m_buffer.write(bytes, length);
            queued = true;
        }
    }
    // A thread with bytes in hand is not waiting; only the first bytes need to wake it.
    if (wasEmpty)
        m_wake.notify_all();
    return queued;
}

bool UsbBulkPortOutputThread::isEmpty()
{
    std::lock_guard<CircularBuffer> lock(m_buffer);
    return m_buffer.count() == 0 && !m_pieceInFlight;
}

void UsbBulkPortOutputThread::wake()
{
    std::lock_guard<CircularBuffer> lock(m_buffer);
    m_wake.notify_all();
}

void UsbBulkPortOutputThread::drain(std::unique_lock<CircularBuffer> &lock)
{
    for (int left = m_buffer.count(); left > 0;) {
        m_piece.resize(std::size_t(qMin(left, kMaxWrite)));
        const int n = m_buffer.read(m_piece.data(), int(m_piece.size()));
        if (n == 0)
            break;
        // Out of the ring but not yet written: still pending, or a sender that finds the ring
        // empty would write its bytes ahead of these.
        m_pieceInFlight = true;
        lock.unlock();
        const bool written = m_client && m_client->writePort(m_piece.data(), n);
        lock.lock();
        m_pieceInFlight = false;
        if (!written) {
            m_buffer.read(nullptr, m_buffer.count());
            break;
        }
        left -= n;
    }
}
