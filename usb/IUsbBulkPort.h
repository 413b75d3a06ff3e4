#pragma once

#include <QtGlobal>

class IUsbBulkPortObserver;

// An open port of a device: bytes both ways.
class IUsbBulkPort
{
public:
    static constexpr quint32 kMaxWriteLength = 65536;

    virtual ~IUsbBulkPort() = default;
    // Starts delivering incoming bytes to observer; once, right after opening.
    virtual bool advise(IUsbBulkPortObserver *observer) = 0;
    // Writes at most kMaxWriteLength bytes; true when all of them went out.
    virtual bool write(const quint8 *data, quint32 length) = 0;
    // Ends delivery: no call-back runs once this returns. Further writes fail.
    virtual void stop() = 0;
};
