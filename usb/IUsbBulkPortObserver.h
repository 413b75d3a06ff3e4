#pragma once

#include <QtGlobal>

// Receives the bytes a port delivers, on a thread of the driver's. The bytes are only valid
// during the call: implementations copy them and return.
class IUsbBulkPortObserver
{
public:
    virtual ~IUsbBulkPortObserver() = default;
    virtual void dataReceived(const quint8 *data, quint32 length) = 0;
};
