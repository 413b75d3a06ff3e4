/*
 * Lists USB sound cards from a source and keeps the last list under m_lock, so openDevice()
 * indexes the same snapshot the caller saw. advise() stores one observer and starts the udev
 * monitor. The monitor's reports go through reportDevicesChanged().
 */
#include "usb/alsa/AlsaUsbBulkDriver.h"

#include "usb/IUsbBulkObserver.h"
#include "usb/alsa/AlsaSoundCardSource.h"
#include "usb/alsa/AlsaUsbBulkDevice.h"
#include "usb/alsa/UdevSoundMonitor.h"

AlsaUsbBulkDriver::AlsaUsbBulkDriver() : AlsaUsbBulkDriver(std::make_unique<AlsaSoundCardSource>(), true) {}

AlsaUsbBulkDriver::AlsaUsbBulkDriver(std::unique_ptr<SoundCardSource> source, bool watchSystem)
    : m_source(std::move(source))
{
    if (watchSystem)
        m_monitor = std::make_unique<UdevSoundMonitor>();
}

AlsaUsbBulkDriver::~AlsaUsbBulkDriver()
{
    // By member order the monitor would outlive m_lock and m_observer, which its reports use.
    m_monitor.reset(); // no report after this
}

bool AlsaUsbBulkDriver::getDeviceList(QVector<UsbDeviceDescriptor> *devices)
{
    // Enumeration runs before the lock is taken, so a slow scan does not block openDevice() or
    // reports.
    const QVector<SoundCard> cards = m_source->usbCards();
    std::lock_guard<std::mutex> guard(m_lock);
    m_cards = cards;
    devices->clear();
    for (const SoundCard &card : cards)
        devices->append({card.vendorId, card.productId, card.name});
    return true;
}

std::unique_ptr<IUsbBulkDevice> AlsaUsbBulkDriver::openDevice(quint32 index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index >= static_cast<quint32>(m_cards.size()))
        return nullptr;
    return std::make_unique<AlsaUsbBulkDevice>(m_source.get(), m_cards.at(int(index)));
}

bool AlsaUsbBulkDriver::advise(IUsbBulkObserver *observer)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A second advise() or a null observer is refused, and the first observer stays.
        if (m_observer || !observer)
            return false;
        m_observer = observer;
    }
    // Without udev there are no hot-plug reports; the device list still works.
    if (m_monitor)
        m_monitor->start([this] { reportDevicesChanged(); });
    return true;
}

void AlsaUsbBulkDriver::reportDevicesChanged()
{
    IUsbBulkObserver *observer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The observer is called outside the lock, so it may call back into getDeviceList()
        // without deadlocking the non-recursive mutex.
        observer = m_observer;
    }
    if (observer)
        observer->devicesChanged();
}
