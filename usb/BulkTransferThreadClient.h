#pragma once

#include <QtGlobal>

// What the transfer threads call on the USB link. Each call runs on the calling thread, without
// any of the threads' locks held.
class BulkTransferThreadClient
{
public:
    virtual ~BulkTransferThreadClient() = default;

    // Output thread: one piece of outgoing bytes, at most 65536 at a time; false when it could
    // not be written.
    virtual bool writePort(const quint8 *data, int length) = 0;
    // Device-event thread, after every device event: first re-check the devices, then tell the
    // listeners.
    virtual void checkDevices() = 0;
    virtual void notifyDeviceChanged() = 0;
    // Port-data thread: the bytes of one incoming packet.
    virtual void notifyData(const quint8 *data, int length) = 0;
    // Port-data thread: bytes were lost between the data delivered before and after.
    virtual void notifyBytesLost() = 0;
};
