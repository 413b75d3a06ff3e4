#include "instrument/VirtualInstrumentDevice.h"

#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentPort.h"

VirtualInstrumentDevice::VirtualInstrumentDevice(std::shared_ptr<VirtualInstrument> instrument)
    : m_instrument(std::move(instrument))
{
}

bool VirtualInstrumentDevice::getPortCount(quint32 *count)
{
    if (!m_instrument->isPresent())
        return false;
    *count = quint32(m_instrument->config().ports);
    return true;
}

std::unique_ptr<IUsbBulkPort> VirtualInstrumentDevice::openPort(quint32 portIndex)
{
    // Read first: an unplug between this and the claim leaves a port that is dead at once.
    const quint64 generation = m_instrument->plugGeneration();
    if (portIndex >= quint32(m_instrument->config().ports) || !m_instrument->claimPort(int(portIndex)))
        return nullptr;
    return std::make_unique<VirtualInstrumentPort>(m_instrument, int(portIndex), generation);
}
