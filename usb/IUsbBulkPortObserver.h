#pragma once

#include <QtGlobal>

// Receives the bytes a port delivers, on a thread of the driver's. The bytes are only valid
// during the call: implementations copy them and return.
class IUsbBulkPortObserver
{
public:
    virtual ~IUsbBulkPortObserver() = default;
    virtual void dataReceived(const quint8 *data, quint32 length) = 0;
    // The port stopped delivering on its own (a read error, the device gone); nothing more
    // comes. Not called when the port is stopped by its owner.
    virtual void portEnded() {}
    // Incoming bytes were lost at this point of the stream (the driver's buffer overran while
    // nobody read it): what came before was delivered, what follows comes after a gap.
    virtual void bytesLost() {}
};
