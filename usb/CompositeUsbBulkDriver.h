#pragma once

#include "usb/IUsbBulkDriver.h"

#include <mutex>
#include <vector>

// Several drivers seen as one: their device lists follow each other in the order the
// drivers were given.
class CompositeUsbBulkDriver : public IUsbBulkDriver
{
public:
    explicit CompositeUsbBulkDriver(std::vector<std::unique_ptr<IUsbBulkDriver>> drivers);

    bool getDeviceList(QVector<UsbDeviceDescriptor> *devices) override;
    std::unique_ptr<IUsbBulkDevice> openDevice(quint32 index) override;
    bool advise(IUsbBulkObserver *observer) override;

private:
    std::vector<std::unique_ptr<IUsbBulkDriver>> m_drivers;
    std::mutex m_lock;
    // Entries each driver had in the last list, in driver order.
    std::vector<int> m_counts;
};
