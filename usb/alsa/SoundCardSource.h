#pragma once

#include "usb/alsa/RawMidiHandle.h"
#include "usb/alsa/SoundCard.h"

#include <memory>

// Where the ALSA layer finds USB sound cards and opens their raw MIDI ports: the system
// (ALSA and udev) or a folder laid out like sysfs.
class SoundCardSource
{
public:
    virtual ~SoundCardSource() = default;
    // The sound cards that belong to a USB device, in card order.
    virtual QVector<SoundCard> usbCards() = 0;
    // Opens a port for exclusive use; null when it is busy or gone.
    virtual std::unique_ptr<RawMidiHandle> openPort(int card, RawMidiPortAddress port) = 0;
};
