#pragma once

#include <QString>
#include <QVector>

// A raw MIDI port of a sound card: one subdevice of one of its raw MIDI devices.
struct RawMidiPortAddress
{
    int device = 0;
    int subdevice = 0;
};

// A sound card that sits on a USB device, with that device's identity.
struct SoundCard
{
    int number = -1;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString name; // the USB product string
    QVector<RawMidiPortAddress> ports;
};
