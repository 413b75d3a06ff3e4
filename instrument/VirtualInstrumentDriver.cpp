/*
 * Presents one shared virtual instrument through the USB driver interface: it is listed, as device
 * 0, only while present, and devices and ports opened from it share the same instrument.
 */
#include "instrument/VirtualInstrumentDriver.h"

#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentDevice.h"
#include "protocol/InstrumentProtocol.h"

VirtualInstrumentDriver::VirtualInstrumentDriver(VirtualInstrumentContent content)
    : m_instrument(std::make_shared<VirtualInstrument>(std::move(content)))
{
}

VirtualInstrumentDriver::~VirtualInstrumentDriver()
{
    // Clears the observer, since ports and devices may outlive the driver and still unplug the
    // shared instrument.
    m_instrument->setObserver(nullptr);
}

bool VirtualInstrumentDriver::getDeviceList(QVector<UsbDeviceDescriptor> *devices)
{
    devices->clear();
    if (m_instrument->isPresent())
        devices->append({kUsbVendorId, kUsbProductId, m_instrument->config().name});
    return true;
}

std::unique_ptr<IUsbBulkDevice> VirtualInstrumentDriver::openDevice(quint32 index)
{
    // Only index 0 exists, and not while unplugged.
    if (index != 0 || !m_instrument->isPresent())
        return nullptr;
    return std::make_unique<VirtualInstrumentDevice>(m_instrument);
}

bool VirtualInstrumentDriver::advise(IUsbBulkObserver *observer)
{
    m_instrument->setObserver(observer);
    return observer != nullptr;
}

void VirtualInstrumentDriver::unplug()
{
    m_instrument->unplug();
}

void VirtualInstrumentDriver::replug()
{
    m_instrument->replug();
}
