#pragma once

#include "usb/alsa/SoundCardSource.h"

#include <QString>
#include <functional>

// Reads sound cards from a tree laid out like the system's:
//   ROOT/sys/class/sound/cardN            link to the card's device folder
//   ROOT/sys/.../idVendor, idProduct, product   on the USB device above it
//   ROOT/proc/asound/cardN/midiD          one "Output S" line per subdevice
// The system itself is ROOT "/". Opening goes through the given opener, so tests hand out
// one end of a socket pair where hardware would give a raw MIDI device.
class SysfsSoundCardSource : public SoundCardSource
{
public:
    using Opener = std::function<std::unique_ptr<RawMidiHandle>(int card, RawMidiPortAddress port)>;

    SysfsSoundCardSource(const QString &root, Opener opener);

    QVector<SoundCard> usbCards() override;
    std::unique_ptr<RawMidiHandle> openPort(int card, RawMidiPortAddress port) override;

    // The USB identity above a card's device folder, when there is one.
    static bool readUsbIdentity(const QString &cardDevicePath, const QString &stopAt, SoundCard *card);
    // The subdevices listed in a procfs raw MIDI description.
    static int countOutputSubdevices(const QByteArray &procText);

private:
    QString m_root;
    Opener m_opener;
};
