#pragma once

#include "instrument/VirtualInstrumentContent.h"
#include "usb/IUsbBulkDriver.h"

#include <memory>

class VirtualInstrument;

// A simulated VESPERA behind the USB driver interface, for tests, demos and users without
// the instrument at hand.
class VirtualInstrumentDriver : public IUsbBulkDriver
{
public:
    explicit VirtualInstrumentDriver(VirtualInstrumentContent content = VirtualInstrumentContent::builtIn());
    ~VirtualInstrumentDriver() override;

    bool getDeviceList(QVector<UsbDeviceDescriptor> *devices) override;
    std::unique_ptr<IUsbBulkDevice> openDevice(quint32 index) override;
    bool advise(IUsbBulkObserver *observer) override;

    // Takes the instrument away as if its cable was pulled, and plugs it back in.
    void unplug();
    void replug();
    VirtualInstrument &instrument() { return *m_instrument; }

private:
    std::shared_ptr<VirtualInstrument> m_instrument;
};
