#include "usb/BulkPortEventPusherThread.h"

#include "usb/BulkTransferThreadClient.h"

#include <chrono>

BulkPortEventPusherThread::BulkPortEventPusherThread(BulkTransferThreadClient *client, int capacity)
    : BulkTransferThread(client, capacity, "link-input")
{
}

BulkPortEventPusherThread::~BulkPortEventPusherThread()
{
    stopAndWait();
}

bool BulkPortEventPusherThread::push(const quint8 *bytes, int length)
{
    if (m_lossPending.load() && pushRecord(nullptr, 0, kWaitForRoomMs))
        m_lossPending = false;
    // A packet that ends with the end of a system exclusive message may end an answer: the
    // listeners hear it at once rather than after a pause.
    const bool endsMessage = length > 0 && bytes[length - 1] == kEndOfExclusive;
    return pushRecord(bytes, length, kWaitForRoomMs, endsMessage);
}

void BulkPortEventPusherThread::pushLoss()
{
    // An empty record marks the gap: no packet is empty.
    if (!pushRecord(nullptr, 0, kWaitForRoomMs))
        m_lossPending = true;
}

void BulkPortEventPusherThread::drain(std::unique_lock<CircularBuffer> &lock)
{
    // Everything waiting goes on in one call: the listeners read a byte stream, and a
    // hand-over per packet would cost a wake-up each.
    // A gap ends the hand-over: the bytes before it go first, then the listeners hear of it.
    m_messageEnded = false;
    takeRecord(m_record);
    bool lost = m_record.empty();
    while (!lost && m_buffer.count() > 0) {
        takeRecord(m_piece);
        lost = m_piece.empty();
        m_record.insert(m_record.end(), m_piece.begin(), m_piece.end());
    }
    m_wake.notify_all(); // room for a producer waiting on a full ring
    lock.unlock();
    if (m_client && !m_record.empty())
        m_client->notifyData(m_record.data(), int(m_record.size()));
    if (m_client && lost)
        m_client->notifyBytesLost();
    lock.lock();
    // The first bytes of a stream went on at once; what follows gathers a few milliseconds
    // (or half a ring) before it goes on, one wake-up of the listeners for many packets.
    // A stream that pauses, or whose newest packet ends a message (an answer may have ended),
    // goes on at once: a request and its answer, one after another, would otherwise each wait
    // at their end.
    m_gathering = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGatherMs);
    int seen = m_buffer.count();
    while (!m_stopping && m_buffer.count() < m_buffer.capacity() / 2) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            break;
        m_wake.wait_until(lock, std::min(until, now + std::chrono::microseconds(kPauseUs)), [this] {
            return m_stopping || m_messageEnded || m_buffer.count() >= m_buffer.capacity() / 2;
        });
        if (m_messageEnded)
            break;
        const int count = m_buffer.count();
        if (count == seen)
            break; // nothing came for a while: the stream paused
        seen = count;
    }
    m_gathering = false;
}
