/*
 * A port that owns its raw MIDI handle and moves bytes through a channel on the handle's
 * descriptor.
 */
#pragma once

#include "usb/IUsbBulkPort.h"
#include "usb/alsa/FdMidiChannel.h"
#include "usb/alsa/RawMidiHandle.h"

#include <memory>

// A raw MIDI port of a USB sound card.
class AlsaUsbBulkPort : public IUsbBulkPort
{
public:
    explicit AlsaUsbBulkPort(std::unique_ptr<RawMidiHandle> handle);
    ~AlsaUsbBulkPort() override;

    bool advise(IUsbBulkPortObserver *observer) override;
    bool write(const quint8 *data, quint32 length) override;
    void stop() override;

private:
    // Declared before m_channel, so the handle exists when the channel reads its descriptor and is
    // destroyed after the channel.
    std::unique_ptr<RawMidiHandle> m_handle;
    FdMidiChannel m_channel;
};
