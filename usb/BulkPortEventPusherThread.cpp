#include "usb/BulkPortEventPusherThread.h"

#include "usb/BulkTransferThreadClient.h"

BulkPortEventPusherThread::BulkPortEventPusherThread(BulkTransferThreadClient *client, int capacity)
    : BulkTransferThread(client, capacity)
{
}

BulkPortEventPusherThread::~BulkPortEventPusherThread()
{
    stopAndWait();
}

bool BulkPortEventPusherThread::push(const quint8 *bytes, int length)
{
    return pushRecord(bytes, length, kWaitForRoomMs);
}

void BulkPortEventPusherThread::drain(std::unique_lock<CircularBuffer> &lock)
{
    // Everything waiting goes on in one call: the listeners read a byte stream, and a
    // hand-over per packet would cost a wake-up each.
    takeRecord(m_record);
    while (m_buffer.count() > 0) {
        takeRecord(m_piece);
        m_record.insert(m_record.end(), m_piece.begin(), m_piece.end());
    }
    m_wake.notify_all(); // room for a producer waiting on a full ring
    lock.unlock();
    if (m_client)
        m_client->notifyData(m_record.data(), int(m_record.size()));
    lock.lock();
}
