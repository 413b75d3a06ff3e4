#pragma once

#include "usb/alsa/SoundCardSource.h"

// The system's sound cards: ALSA lists cards and raw MIDI subdevices, udev gives the USB
// device's ids and product string, and ports open as ALSA raw MIDI devices.
class AlsaSoundCardSource : public SoundCardSource
{
public:
    QVector<SoundCard> usbCards() override;
    std::unique_ptr<RawMidiHandle> openPort(int card, RawMidiPortAddress port) override;
};
