#pragma once

#include "usb/BulkTransferThread.h"

// Carries device events from the driver's device call-back to the USB link: for every event the
// link re-checks its devices and then tells its listeners.
class BulkEventPusherThread final : public BulkTransferThread
{
public:
    static constexpr int kCapacity = 4800;

    explicit BulkEventPusherThread(BulkTransferThreadClient *client, int capacity = kCapacity);
    ~BulkEventPusherThread() override;

    // Driver call-back: queues one event record; false when it was dropped (stopping, or no room).
    bool push(const quint8 *value, int size);
    // The record a device arrival or removal pushes: the single byte 1.
    bool pushDeviceEvent();

private:
    void drain(std::unique_lock<CircularBuffer> &lock) override;

    std::vector<quint8> m_record;
};
