#pragma once

#include "usb/BulkTransferThreadClient.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

class BulkEventPusherThread;
class BulkLibTransferAssistant;
class BulkPortEventPusherThread;
class IUsbBulkDevice;
class IUsbBulkDriver;
class IUsbBulkPort;
class UsbBulkPortOutputThread;

// The link to the instrument: lists the attached instruments and their ports, opens one
// port, sends bytes to it and hands incoming bytes and device changes to its listeners.
// Driver call-backs only copy into the rings of the three transfer threads, which call back
// here. Locks, in this order: listener lock, then (in the listener) its own, then device lock.
class BulkLibTransfer : public BulkTransferThreadClient
{
public:
    // supportedDevices: vendor id in the low 16 bits, product id in the high 16 bits; empty
    // accepts every device. Without a driver the link lists only "No Assign".
    BulkLibTransfer(const QList<quint32> &supportedDevices, std::unique_ptr<IUsbBulkDriver> driver);
    ~BulkLibTransfer() override;

    // The first entry of the list, for no instrument; also the saved choice of none.
    static inline const QString kNoAssign = QStringLiteral("No Assign");

    void addListener(BulkLibTransferAssistant *listener);
    void removeListener(BulkLibTransferAssistant *listener);

    // Re-enumerates; "No Assign" first, then one entry per port of every supported device.
    void deviceNames(QStringList *names);
    int selectedIndex();
    bool isPortOpen();
    // 0 on success, 3 when the entry does not exist or its port does not open.
    int selectDevice(int index);
    // Writes to the open port: the first 65536 bytes at once, the rest through the output
    // thread, in order. All or nothing: false, with nothing sent, without an open port, when
    // the rest does not fit the output ring or the first write fails.
    bool send(const quint8 *data, int length);
    // Bytes handed to the port since the link was made, for a transfer's progress.
    qint64 bytesWritten() const { return m_bytesWritten; }

    bool writePort(const quint8 *data, int length) override;
    void checkDevices() override;
    void notifyDeviceChanged() override;
    void notifyData(const quint8 *data, int length) override;
    void notifyBytesLost() override;

    static constexpr int kOpenFailed = 3;
    static constexpr int kMaxWrite = 65536;

private:
    struct Entry
    {
        int descriptorIndex;
        int portIndex;
        QString name;
    };
    class DeviceObserver;
    class PortObserver;

    bool isSupported(quint16 vendorId, quint16 productId) const;
    void enumerate();
    bool open(int index);
    void close();

    const QList<quint32> m_supportedDevices;
    QList<Entry> m_entries;
    // The list the constructor made serves the first deviceNames(), a moment later: the
    // system's devices are not asked twice at start. A device change makes it stale.
    std::atomic<bool> m_listFresh{false};
    int m_totalPorts = 0;
    int m_selectedIndex = -1;
    std::unique_ptr<IUsbBulkDriver> m_driver;
    std::unique_ptr<IUsbBulkDevice> m_device;
    std::unique_ptr<IUsbBulkPort> m_port;
    std::unique_ptr<DeviceObserver> m_deviceObserver;
    std::unique_ptr<PortObserver> m_portObserver;
    std::unique_ptr<BulkEventPusherThread> m_eventThread;
    std::unique_ptr<BulkPortEventPusherThread> m_portDataThread;
    std::unique_ptr<UsbBulkPortOutputThread> m_outputThread;
    QList<BulkLibTransferAssistant *> m_listeners;
    std::recursive_mutex m_deviceLock;
    std::recursive_mutex m_listenerLock;
    std::atomic<bool> m_closing{false};
    // Set from the port's own thread when it stopped delivering; the device-event thread then
    // closes the port.
    std::atomic<bool> m_portEnded{false};
    std::atomic<qint64> m_bytesWritten{0};
};
