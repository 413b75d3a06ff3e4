/*
 * Ties the driver to the listeners. The constructor lists the ports; selectDevice closes any open
 * port and opens the chosen entry; send writes a first piece directly and queues the rest on the
 * output thread. Driver call-backs only push into the event and port-data rings, whose threads
 * call back into checkDevices, notifyDeviceChanged, notifyData and notifyBytesLost. The device
 * lock guards driver, device, port, entries and selection, and the listener lock guards the
 * listener list. The destructor asks the threads to stop and drops the port and the driver before
 * joining the threads.
 */
#include "usb/BulkLibTransfer.h"

#include "usb/BulkEventPusherThread.h"
#include "usb/BulkLibTransferAssistant.h"
#include "usb/BulkPortEventPusherThread.h"
#include "usb/IUsbBulkDevice.h"
#include "usb/IUsbBulkDriver.h"
#include "usb/IUsbBulkObserver.h"
#include "usb/IUsbBulkPort.h"
#include "usb/IUsbBulkPortObserver.h"
#include "usb/UsbBulkPortOutputThread.h"

using Guard = std::lock_guard<std::recursive_mutex>;

// The driver's call-backs: they only copy into the rings and return.
class BulkLibTransfer::DeviceObserver : public IUsbBulkObserver
{
public:
    explicit DeviceObserver(BulkEventPusherThread *thread) : m_thread(thread) {}
    void devicesChanged() override { m_thread->pushDeviceEvent(); }

private:
    BulkEventPusherThread *m_thread;
};

class BulkLibTransfer::PortObserver : public IUsbBulkPortObserver
{
public:
    PortObserver(BulkPortEventPusherThread *thread, BulkEventPusherThread *events, std::atomic<bool> *ended)
        : m_thread(thread), m_events(events), m_ended(ended)
    {
    }
    void dataReceived(const quint8 *data, quint32 length) override
    {
        // More than a ring record holds goes in pieces, each held back like a packet while
        // the ring is full, so no byte is lost whatever one call hands over.
        constexpr quint32 kPiece = BulkPortEventPusherThread::kCapacity / 2;
        while (length > 0) {
            // With kPiece at 5760, a 12000-byte call goes as pieces of 5760, 5760 and 480 bytes;
            // each piece plus its 4-byte prefix fits the 11520-byte ring, so push can wait for
            // room.
            const quint32 piece = qMin(length, kPiece);
            // Still no room after the wait: those bytes are gone, and the listeners must know.
            if (!m_thread->push(data, int(piece))) {
                m_thread->pushLoss();
                return;
            }
            data += piece;
            length -= piece;
        }
    }
    void bytesLost() override { m_thread->pushLoss(); }
    void portEnded() override
    {
        // Set before the event is queued, so checkDevices on the event thread finds it and closes
        // the port.
        m_ended->store(true);
        m_events->pushDeviceEvent();
    }

private:
    BulkPortEventPusherThread *m_thread;
    BulkEventPusherThread *m_events;
    std::atomic<bool> *m_ended;
};

BulkLibTransfer::BulkLibTransfer(const QList<quint32> &supportedDevices,
                                 std::unique_ptr<IUsbBulkDriver> driver)
    : m_supportedDevices(supportedDevices), m_driver(std::move(driver))
{
    // Entry 0 is the no-instrument choice even without a driver, so real ports start at index 1.
    m_entries.append({-1, -1, kNoAssign});
    if (!m_driver)
        return;
    m_eventThread = std::make_unique<BulkEventPusherThread>(this);
    m_deviceObserver = std::make_unique<DeviceObserver>(m_eventThread.get());
    // Running before the driver is advised, so the first reported change has a thread to drain it.
    m_eventThread->restart(QThread::TimeCriticalPriority);
    // On failure the port threads are never made, and open() then refuses every index.
    if (!m_driver->advise(m_deviceObserver.get()))
        return;
    // Fresh from before the list is made: a change reported meanwhile makes it stale.
    m_listFresh = true;
    enumerate();
    m_portDataThread = std::make_unique<BulkPortEventPusherThread>(this);
    m_outputThread = std::make_unique<UsbBulkPortOutputThread>(this);
    m_portObserver =
        std::make_unique<PortObserver>(m_portDataThread.get(), m_eventThread.get(), &m_portEnded);
}

BulkLibTransfer::~BulkLibTransfer()
{
    // Set first so that writePort, checkDevices and the notify calls still arriving from the
    // threads return early.
    m_closing = true;
    {
        Guard guard(m_deviceLock);
        for (BulkTransferThread *thread : {static_cast<BulkTransferThread *>(m_eventThread.get()),
                                           static_cast<BulkTransferThread *>(m_portDataThread.get()),
                                           static_cast<BulkTransferThread *>(m_outputThread.get())}) {
            if (thread)
                thread->requestStop();
        }
        if (m_port)
            m_port->stop();
        m_port.reset();
        m_device.reset();
    }
    // No call-back after this: the driver stops reporting when it goes.
    m_driver.reset();
    // The threads are joined without the device lock: one may be waiting for it.
    m_outputThread.reset();
    m_portDataThread.reset();
    m_eventThread.reset();
    m_portObserver.reset();
    m_deviceObserver.reset();
    Guard guard(m_listenerLock);
    m_listeners.clear();
}

void BulkLibTransfer::addListener(BulkLibTransferAssistant *listener)
{
    Guard guard(m_listenerLock);
    // Removing before appending keeps one slot per listener, at the end.
    m_listeners.removeAll(listener);
    m_listeners.append(listener);
}

void BulkLibTransfer::removeListener(BulkLibTransferAssistant *listener)
{
    Guard guard(m_listenerLock);
    // Slots are nulled rather than removed, so the list keeps its size while a notification loop,
    // which the recursive lock lets a listener re-enter, walks it.
    for (auto &slot : m_listeners) {
        if (slot == listener)
            slot = nullptr;
    }
}

bool BulkLibTransfer::isSupported(quint16 vendorId, quint16 productId) const
{
    // Vendor 0x1234 and product 0x5678 form the key 0x56781234.
    return m_supportedDevices.isEmpty() ||
           m_supportedDevices.contains(quint32(vendorId) | quint32(productId) << 16);
}

void BulkLibTransfer::enumerate()
{
    Guard guard(m_deviceLock);
    // Devices that fail to open or report no port count are skipped. Two supported devices with 2
    // and 1 ports give four entries (No Assign plus three) and m_totalPorts 3, the baseline
    // checkDevices compares against.
    m_entries.clear();
    m_totalPorts = 0;
    m_entries.append({-1, -1, kNoAssign});
    QVector<UsbDeviceDescriptor> devices;
    if (!m_driver || !m_driver->getDeviceList(&devices))
        return;
    for (int i = 0; i < devices.size(); ++i) {
        if (!isSupported(devices[i].vendorId, devices[i].productId))
            continue;
        std::unique_ptr<IUsbBulkDevice> device = m_driver->openDevice(quint32(i));
        quint32 ports = 0;
        if (!device || !device->getPortCount(&ports))
            continue;
        m_totalPorts += int(ports);
        for (quint32 j = 0; j < ports; ++j)
            m_entries.append({i, int(j), devices[i].name});
    }
}

void BulkLibTransfer::deviceNames(QStringList *names)
{
    Guard guard(m_deviceLock);
    const int before = m_entries.size();
    // The freshness is used once: only the first call after the constructor reuses its list; later
    // calls enumerate again.
    if (!m_listFresh.exchange(false))
        enumerate();
    // A changed entry count may shift ports under the chosen index, so any selection other than
    // "No Assign" becomes unknown (-1).
    if (m_entries.size() != before && m_selectedIndex != 0)
        m_selectedIndex = -1;
    names->clear();
    for (const Entry &entry : qAsConst(m_entries))
        names->append(entry.name);
}

int BulkLibTransfer::selectedIndex()
{
    Guard guard(m_deviceLock);
    return m_selectedIndex;
}

bool BulkLibTransfer::isPortOpen()
{
    Guard guard(m_deviceLock);
    return m_port != nullptr;
}

int BulkLibTransfer::selectDevice(int index)
{
    Guard guard(m_deviceLock);
    // Any open port is closed first, even for the same index; the chosen index stays recorded even
    // when opening fails.
    close();
    m_selectedIndex = index;
    if (index == 0)
        return 0;
    return open(index) ? 0 : kOpenFailed;
}

bool BulkLibTransfer::open(int index)
{
    Guard guard(m_deviceLock);
    if (!m_driver || !m_portDataThread || index <= 0 || index >= m_entries.size())
        return false;
    const Entry &entry = m_entries.at(index);
    m_device = m_driver->openDevice(quint32(entry.descriptorIndex));
    quint32 ports = 0;
    if (!m_device || !m_device->getPortCount(&ports))
        return false;
    m_port = m_device->openPort(quint32(entry.portIndex));
    if (!m_port)
        return false;
    // Cleared before the threads start, so an end reported by an earlier port cannot close this
    // one.
    m_portEnded = false;
    // The rings take bytes from the first call-back on.
    m_portDataThread->restart(QThread::TimeCriticalPriority);
    m_outputThread->restart(QThread::TimeCriticalPriority);
    if (!m_port->advise(m_portObserver.get())) {
        m_portDataThread->requestStop();
        m_outputThread->requestStop();
        return false;
    }
    return true;
}

void BulkLibTransfer::close()
{
    Guard guard(m_deviceLock);
    if (m_outputThread)
        m_outputThread->requestStop();
    if (m_portDataThread)
        m_portDataThread->requestStop();
    if (m_port)
        m_port->stop();
    // Output the thread still hands over after this reaches writePort, which waits for the device
    // lock and then finds no port, so it is not written.
    m_port.reset();
    m_device.reset();
    m_selectedIndex = -1;
}

bool BulkLibTransfer::send(const quint8 *data, int length)
{
    Guard guard(m_deviceLock);
    if (!m_port || !m_outputThread || !data || length <= 0)
        return false;
    if (!m_outputThread->isEmpty())
        return m_outputThread->queue(data, length); // behind what waits, so bytes leave in order
    // For 100000 bytes with an empty ring, 65536 go straight to the port and 34464 are queued;
    // room for those is checked before the direct write.
    const int first = qMin(length, kMaxWrite);
    // Only senders add to the ring, and they hold the device lock: room seen now stays.
    if (length > first && m_outputThread->freeSpace() < length - first)
        return false;
    if (!m_port->write(data, quint32(first)))
        return false;
    m_bytesWritten += first;
    return length == first || m_outputThread->queue(data + first, length - first);
}

bool BulkLibTransfer::writePort(const quint8 *data, int length)
{
    // Checked before the lock, so the output thread does not wait on a link that is going away.
    if (m_closing)
        return false;
    Guard guard(m_deviceLock);
    if (!m_port || !m_port->write(data, quint32(length)))
        return false;
    m_bytesWritten += length;
    return true;
}

void BulkLibTransfer::checkDevices()
{
    if (m_closing)
        return;
    Guard guard(m_deviceLock);
    if (!m_driver || !m_device)
        return;
    // The port's reader ended by itself: the link cannot hear the instrument any more.
    if (m_portEnded.exchange(false)) {
        close();
        return;
    }
    QVector<UsbDeviceDescriptor> devices;
    if (!m_driver->getDeviceList(&devices)) {
        close();
        return;
    }
    int ports = 0;
    for (int i = 0; i < devices.size(); ++i) {
        if (!isSupported(devices[i].vendorId, devices[i].productId))
            continue;
        std::unique_ptr<IUsbBulkDevice> device = m_driver->openDevice(quint32(i));
        quint32 count = 0;
        if (device && device->getPortCount(&count))
            ports += int(count);
    }
    // Fewer supported ports than at the last enumeration means a device left: with 3 listed and a
    // 1-port device removed, 2 < 3 closes the port.
    if (ports < m_totalPorts)
        close();
}

void BulkLibTransfer::notifyDeviceChanged()
{
    // Cleared even while closing, so the next deviceNames() enumerates again.
    m_listFresh = false;
    if (m_closing)
        return;
    Guard guard(m_listenerLock);
    for (BulkLibTransferAssistant *listener : qAsConst(m_listeners)) {
        if (listener)
            listener->deviceStateChanged();
    }
}

void BulkLibTransfer::notifyBytesLost()
{
    if (m_closing)
        return;
    Guard guard(m_listenerLock);
    for (BulkLibTransferAssistant *listener : qAsConst(m_listeners)) {
        if (listener)
            listener->bytesLost();
    }
}

void BulkLibTransfer::notifyData(const quint8 *data, int length)
{
    if (m_closing)
        return;
    Guard guard(m_listenerLock);
    // Runs on the port-data thread under the listener lock; a listener that takes the device lock
    // follows the lock order the class keeps.
    for (BulkLibTransferAssistant *listener : qAsConst(m_listeners)) {
        if (listener)
            listener->dataReceived(data, length);
    }
}
