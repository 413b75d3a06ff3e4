#pragma once

#include "usb/BulkTransferThread.h"

#include <atomic>

// Carries incoming bytes from the driver's port call-back to the USB link's listeners in arrival
// order: one record per packet in the ring, all that waits in one call to the listeners.
class BulkPortEventPusherThread final : public BulkTransferThread
{
public:
    static constexpr int kCapacity = 11520;

    explicit BulkPortEventPusherThread(BulkTransferThreadClient *client, int capacity = kCapacity);
    ~BulkPortEventPusherThread() override;

    // Driver call-back: queues one packet whole, waiting up to kWaitForRoomMs while the ring is
    // full, so a fast device is held back instead of losing bytes; false when it was dropped
    // (stopping, or still no room).
    bool push(const quint8 *bytes, int length);
    // Driver call-back: marks a gap in the stream after what was pushed so far; the listeners
    // hear of it in order, after those bytes. A gap that finds no room in the ring is kept and
    // reported with the next bytes that do.
    void pushLoss();
    static constexpr int kWaitForRoomMs = 1000;
    // How long the thread lets a stream gather before it hands over what arrived.
    static constexpr int kGatherMs = 8;
    // A gap this long in a stream ends the gathering early: the answer has ended.
    static constexpr int kPauseUs = 1000;
    // The MIDI status byte that closes a system exclusive message.
    static constexpr quint8 kEndOfExclusive = 0xF7;

private:
    void drain(std::unique_lock<CircularBuffer> &lock) override;

    std::atomic<bool> m_lossPending{false};
    std::vector<quint8> m_record;
    std::vector<quint8> m_piece;
};
