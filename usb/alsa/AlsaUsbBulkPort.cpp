/*
 * Wraps a raw MIDI handle in an FdMidiChannel on its descriptor. The handle also reports dropped
 * input bytes through the channel's loss callback.
 */
#include "usb/alsa/AlsaUsbBulkPort.h"

AlsaUsbBulkPort::AlsaUsbBulkPort(std::unique_ptr<RawMidiHandle> handle)
    : m_handle(std::move(handle)), m_channel(m_handle->fd(), [this] { return m_handle->takeLostBytes(); })
{
}

AlsaUsbBulkPort::~AlsaUsbBulkPort()
{
    m_channel.stop(); // before the handle closes the descriptor
}

bool AlsaUsbBulkPort::advise(IUsbBulkPortObserver *observer)
{
    return m_channel.start(observer);
}

bool AlsaUsbBulkPort::write(const quint8 *data, quint32 length)
{
    // An oversized buffer is refused whole rather than split.
    if (length > kMaxWriteLength)
        return false;
    return m_channel.write(data, length);
}

void AlsaUsbBulkPort::stop()
{
    m_channel.stop();
}
