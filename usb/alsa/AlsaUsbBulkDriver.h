#pragma once

#include "usb/IUsbBulkDriver.h"
#include "usb/alsa/SoundCard.h"

#include <memory>
#include <mutex>

class SoundCardSource;
class UdevSoundMonitor;

// USB MIDI instruments on Linux: every USB sound card is a device, its raw MIDI subdevices
// are its ports, and udev reports cards coming and going.
class AlsaUsbBulkDriver : public IUsbBulkDriver
{
public:
    // The system's cards, with hot-plug reports.
    AlsaUsbBulkDriver();
    // Cards from the given source; hot-plug only when watchSystem is set.
    AlsaUsbBulkDriver(std::unique_ptr<SoundCardSource> source, bool watchSystem);
    ~AlsaUsbBulkDriver() override;

    bool getDeviceList(QVector<UsbDeviceDescriptor> *devices) override;
    std::unique_ptr<IUsbBulkDevice> openDevice(quint32 index) override;
    bool advise(IUsbBulkObserver *observer) override;

    // What the hot-plug monitor calls; tests call it for a changed fixture.
    void reportDevicesChanged();

private:
    std::unique_ptr<SoundCardSource> m_source;
    std::unique_ptr<UdevSoundMonitor> m_monitor;
    std::mutex m_lock;
    QVector<SoundCard> m_cards;
    IUsbBulkObserver *m_observer = nullptr;
};
