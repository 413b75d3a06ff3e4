#pragma once

#include "usb/BulkTransferThread.h"

// Carries outgoing bytes that were not written at once to the port, in order, in pieces of at most
// kMaxWrite bytes. After a piece fails, what waits behind it is dropped: the rest of a message
// must not reach the instrument without its beginning.
class UsbBulkPortOutputThread final : public BulkTransferThread
{
public:
    static constexpr int kCapacity = 262144;
    static constexpr int kMaxWrite = 65536;

    explicit UsbBulkPortOutputThread(BulkTransferThreadClient *client, int capacity = kCapacity);
    ~UsbBulkPortOutputThread() override;

    // Queues all the bytes or, when they do not fit, none; false when dropped.
    bool queue(const quint8 *bytes, int length);
    bool isEmpty();
    int freeSpace() const { return m_buffer.freeSpace(); }
    void wake();

private:
    void drain(std::unique_lock<CircularBuffer> &lock) override;

    std::vector<quint8> m_piece;
    bool m_pieceInFlight = false; // guarded by the ring's lock
};
