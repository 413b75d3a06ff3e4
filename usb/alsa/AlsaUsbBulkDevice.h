#pragma once

#include "usb/IUsbBulkDevice.h"
#include "usb/alsa/SoundCard.h"

class SoundCardSource;

// A USB sound card; its raw MIDI subdevices are its ports.
class AlsaUsbBulkDevice : public IUsbBulkDevice
{
public:
    AlsaUsbBulkDevice(SoundCardSource *source, const SoundCard &card);

    bool getPortCount(quint32 *count) override;
    std::unique_ptr<IUsbBulkPort> openPort(quint32 portIndex) override;

private:
    SoundCardSource *m_source;
    SoundCard m_card;
};
