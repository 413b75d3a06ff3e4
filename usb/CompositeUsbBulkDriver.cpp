/*
 * Presents several drivers as one list. getDeviceList() concatenates their lists and records each
 * driver's entry count in m_counts. openDevice() uses those counts to turn a combined index into
 * one driver's own index.
 */
#include "usb/CompositeUsbBulkDriver.h"

#include "usb/IUsbBulkDevice.h"

CompositeUsbBulkDriver::CompositeUsbBulkDriver(std::vector<std::unique_ptr<IUsbBulkDriver>> drivers)
    : m_drivers(std::move(drivers)), m_counts(m_drivers.size(), 0)
{
}

bool CompositeUsbBulkDriver::getDeviceList(QVector<UsbDeviceDescriptor> *devices)
{
    std::lock_guard<std::mutex> guard(m_lock);
    devices->clear();
    // With no drivers, the empty list counts as success. Otherwise at least one driver must
    // succeed.
    bool any = m_drivers.empty();
    for (size_t i = 0; i < m_drivers.size(); ++i) {
        QVector<UsbDeviceDescriptor> part;
        const bool ok = m_drivers[i]->getDeviceList(&part);
        // A failing driver counts 0, so its entries take no part in later indexing.
        m_counts[i] = ok ? part.size() : 0;
        if (ok) {
            *devices += part;
            any = true;
        }
    }
    return any;
}

std::unique_ptr<IUsbBulkDevice> CompositeUsbBulkDriver::openDevice(quint32 index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = 0; i < m_drivers.size(); ++i) {
        // With counts {2, 3}, index 3 skips driver 0 (3 - 2 = 1) and opens entry 1 of driver 1.
        if (index < quint32(m_counts[i]))
            return m_drivers[i]->openDevice(index);
        index -= quint32(m_counts[i]);
    }
    return nullptr;
}

bool CompositeUsbBulkDriver::advise(IUsbBulkObserver *observer)
{
    bool any = false;
    for (auto &driver : m_drivers)
        any = driver->advise(observer) || any;
    return any;
}
