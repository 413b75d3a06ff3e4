#pragma once

#include <QtGlobal>
#include <memory>

class IUsbBulkPort;

// An opened device of a driver's list.
class IUsbBulkDevice
{
public:
    virtual ~IUsbBulkDevice() = default;
    virtual bool getPortCount(quint32 *count) = 0;
    // Null when the port is busy, gone or out of range.
    virtual std::unique_ptr<IUsbBulkPort> openPort(quint32 portIndex) = 0;
};
