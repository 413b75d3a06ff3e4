#pragma once

#include <QtGlobal>

// A listener of the USB link: incoming bytes and changes of the attached devices, on the
// link's own threads.
class BulkLibTransferAssistant
{
public:
    virtual void dataReceived(const quint8 *data, int length) = 0;
    virtual void deviceStateChanged() = 0;
    // Incoming bytes were lost between the data received before and after this call.
    virtual void bytesLost() = 0;

protected:
    ~BulkLibTransferAssistant() = default;
};
