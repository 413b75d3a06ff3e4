#pragma once

#include "usb/UsbDeviceDescriptor.h"

#include <QVector>
#include <memory>

class IUsbBulkDevice;
class IUsbBulkObserver;

// The USB layer under the link to the instrument: lists devices, opens them and reports
// changes of the attached set. Implementations: the Linux ALSA layer, the virtual
// instrument, and a composition of drivers.
class IUsbBulkDriver
{
public:
    virtual ~IUsbBulkDriver() = default;
    // The attached devices; false when the list cannot be read.
    virtual bool getDeviceList(QVector<UsbDeviceDescriptor> *devices) = 0;
    // Opens entry index of the last list; null when it is gone or cannot be opened.
    virtual std::unique_ptr<IUsbBulkDevice> openDevice(quint32 index) = 0;
    // Registers the one observer of device changes; once, at start-up. The driver keeps
    // calling it until the driver is destroyed.
    virtual bool advise(IUsbBulkObserver *observer) = 0;
};
