#pragma once

#include <QString>
#include <QtGlobal>

// One entry of a driver's device list.
struct UsbDeviceDescriptor
{
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString name;
};
