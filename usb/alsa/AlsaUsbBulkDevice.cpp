/*
 * One USB sound card as a device. It keeps a copy of the card as it was listed, and each port
 * index selects one raw MIDI subdevice, opened through the source.
 */
#include "usb/alsa/AlsaUsbBulkDevice.h"

#include "usb/alsa/AlsaUsbBulkPort.h"
#include "usb/alsa/SoundCardSource.h"

AlsaUsbBulkDevice::AlsaUsbBulkDevice(SoundCardSource *source, const SoundCard &card)
    : m_source(source), m_card(card)
{
}

bool AlsaUsbBulkDevice::getPortCount(quint32 *count)
{
    *count = static_cast<quint32>(m_card.ports.size());
    return true;
}

std::unique_ptr<IUsbBulkPort> AlsaUsbBulkDevice::openPort(quint32 portIndex)
{
    // The port list is the copy made at open time, not a fresh scan.
    if (portIndex >= static_cast<quint32>(m_card.ports.size()))
        return nullptr;
    std::unique_ptr<RawMidiHandle> handle =
        m_source->openPort(m_card.number, m_card.ports.at(int(portIndex)));
    // A negative descriptor could not be polled, so the port is refused.
    if (!handle || handle->fd() < 0)
        return nullptr;
    return std::make_unique<AlsaUsbBulkPort>(std::move(handle));
}
