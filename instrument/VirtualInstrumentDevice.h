/*
 * A device over the shared instrument: reports its port count while plugged in and opens only
 * ports it can claim.
 */
#pragma once

#include "usb/IUsbBulkDevice.h"

#include <memory>

class VirtualInstrument;

class VirtualInstrumentDevice : public IUsbBulkDevice
{
public:
    explicit VirtualInstrumentDevice(std::shared_ptr<VirtualInstrument> instrument);

    bool getPortCount(quint32 *count) override;
    std::unique_ptr<IUsbBulkPort> openPort(quint32 portIndex) override;

private:
    std::shared_ptr<VirtualInstrument> m_instrument;
};
