#pragma once

// Told by a driver, on a thread of the driver's, that the set of attached devices changed.
// Implementations only record the event and return.
class IUsbBulkObserver
{
public:
    virtual ~IUsbBulkObserver() = default;
    virtual void devicesChanged() = 0;
};
