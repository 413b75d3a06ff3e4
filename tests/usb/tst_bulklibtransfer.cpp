/*
 * Exercises BulkLibTransfer against two drivers: a scripted fake whose devices, ports and write
 * failures the test controls, and a virtual instrument driver that answers instrument messages.
 * FakeDriver, FakeDevice and FakePort all hold one shared FakeState. Through it the test scripts
 * what the transfer sees, reads back every write the port accepted, and grabs the observers the
 * transfer registered so it can call them as a driver would. Listener collects delivered bytes and
 * device-change notices, and lets the test block until enough have arrived. Writes and deliveries
 * land asynchronously, so tests poll with QTRY or Listener waits before comparing.
 */
#include "instrument/DemoPerformance.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "protocol/InstrumentMessages.h"
#include "usb/BulkLibTransfer.h"
#include "usb/BulkLibTransferAssistant.h"
#include "usb/BulkPortEventPusherThread.h"
#include "usb/IUsbBulkDevice.h"
#include "usb/IUsbBulkDriver.h"
#include "usb/IUsbBulkObserver.h"
#include "usb/IUsbBulkPort.h"
#include "usb/IUsbBulkPortObserver.h"
#include "usb/UsbBulkPortOutputThread.h"

#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A driver whose devices and ports are scripted by the test and whose port records writes.
struct FakeState
{
    // Guards every field below. The fakes take it on each call, and the test takes it before
    // reading or changing shared fields because writes can land while the test is running.
    std::mutex lock;
    // One scripted device as getDeviceList reports it. Here ports is how many ports the FakeDevice
    // built for it will offer.
    struct Device
    {
        quint16 vendor;
        quint16 product;
        QString name;
        quint32 ports;
    };
    QVector<Device> devices;
    // Length of each accepted write, in order. Refused writes are not recorded, so this shows how
    // the transfer split its sends.
    QVector<int> writeSizes;
    // Concatenation of all accepted write payloads, compared against the bytes the test sent.
    QByteArray written;
    // The last observer handed to FakeDriver::advise. A test calls devicesChanged on it to
    // simulate a plug or unplug.
    IUsbBulkObserver *observer = nullptr;
    // Set by FakePort::advise and cleared by stop. A test calls dataReceived on it to inject
    // incoming bytes.
    IUsbBulkPortObserver *portObserver = nullptr;
    // Number of FakePort objects alive, so 0 shows the transfer destroyed every port it opened.
    int openPorts = 0;
    // When set, every openPort returns null, simulating a port that cannot be opened.
    bool failOpen = false;
    // Counts every write that passes the length check, including ones refused by failWritesFrom.
    // For example, with failWritesFrom 1 the first write (index 0) succeeds and every later write
    // fails.
    int writes = 0;
    int failWritesFrom = -1; // the write (counted from 0) from which on every write fails
};

// A port that records writes into the shared state and counts itself in openPorts for as long as
// it lives.
class FakePort : public IUsbBulkPort
{
public:
    explicit FakePort(std::shared_ptr<FakeState> state) : m_state(std::move(state))
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        ++m_state->openPorts;
    }
    ~FakePort() override
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        --m_state->openPorts;
    }
    bool advise(IUsbBulkPortObserver *observer) override
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->portObserver = observer;
        return true;
    }
    // Rejects oversized writes before counting them, so those do not shift the failWritesFrom
    // index. A refused write appends nothing.
    bool write(const quint8 *data, quint32 length) override
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (length > kMaxWriteLength)
            return false;
        const int index = m_state->writes++;
        if (m_state->failWritesFrom >= 0 && index >= m_state->failWritesFrom)
            return false;
        m_state->writeSizes.append(int(length));
        m_state->written.append(reinterpret_cast<const char *>(data), int(length));
        return true;
    }
    // Forgets the observer, so after stop no test can inject data through this port.
    void stop() override
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->portObserver = nullptr;
    }

private:
    std::shared_ptr<FakeState> m_state;
};

class FakeDevice : public IUsbBulkDevice
{
public:
    FakeDevice(std::shared_ptr<FakeState> state, quint32 ports) : m_state(std::move(state)), m_ports(ports) {}
    bool getPortCount(quint32 *count) override
    {
        *count = m_ports;
        return true;
    }
    // Returns null for an index past the scripted port count or when failOpen is set; otherwise a
    // new FakePort that joins openPorts.
    std::unique_ptr<IUsbBulkPort> openPort(quint32 index) override
    {
        if (index >= m_ports || m_state->failOpen)
            return nullptr;
        return std::make_unique<FakePort>(m_state);
    }

private:
    std::shared_ptr<FakeState> m_state;
    quint32 m_ports;
};

class FakeDriver : public IUsbBulkDriver
{
public:
    explicit FakeDriver(std::shared_ptr<FakeState> state) : m_state(std::move(state)) {}
    // Rebuilds the list from the scripted devices on every call, so clearing devices makes the
    // next listing empty. The ports field is not part of the descriptor.
    bool getDeviceList(QVector<UsbDeviceDescriptor> *devices) override
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        devices->clear();
        for (const auto &d : qAsConst(m_state->devices))
            devices->append({d.vendor, d.product, d.name});
        return true;
    }
    // The index follows the order of the device list; an index past its end gives null.
    std::unique_ptr<IUsbBulkDevice> openDevice(quint32 index) override
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (index >= quint32(m_state->devices.size()))
            return nullptr;
        return std::make_unique<FakeDevice>(m_state, m_state->devices[int(index)].ports);
    }
    bool advise(IUsbBulkObserver *observer) override
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->observer = observer;
        return true;
    }

private:
    std::shared_ptr<FakeState> m_state;
};

// Records what the transfer delivers. The condition variable wakes waiters on each delivery and
// each device change.
class Listener : public BulkLibTransferAssistant
{
public:
    void bytesLost() override {}
    void dataReceived(const quint8 *data, int length) override
    {
        std::lock_guard<std::mutex> guard(lock);
        bytes.append(reinterpret_cast<const char *>(data), length);
        changed.notify_all();
    }
    void deviceStateChanged() override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++deviceChanges;
        changed.notify_all();
    }
    // The predicate is checked under the lock, so bytes delivered before the wait starts still
    // count. Returns false if fewer than size bytes arrive within 10 seconds.
    bool waitForBytes(int size)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return bytes.size() >= size; });
    }
    bool waitForChanges(int count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return deviceChanges >= count; });
    }
    int changes()
    {
        std::lock_guard<std::mutex> guard(lock);
        return deviceChanges;
    }
    QByteArray received()
    {
        std::lock_guard<std::mutex> guard(lock);
        return QByteArray(bytes.constData(), bytes.size()); // a deep copy: no data shared across threads
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    QByteArray bytes;
    int deviceChanges = 0;
};

constexpr quint16 kVendor = 0x1209;
constexpr quint16 kProduct = 0x0001;
// Vendor in the low 16 bits, product in the high 16 bits: 0x1209 | 0x0001 << 16 gives 0x00011209.
const QList<quint32> kSupported{quint32(kVendor) | quint32(kProduct) << 16};

} // namespace

class TestBulkLibTransfer : public QObject
{
    Q_OBJECT

private slots:
    void noDevicesListsNoAssignOnly();
    void portsBecomeEntries();
    void selectDeviceBounds_data();
    void selectDeviceBounds();
    void largeSendLeavesInOrder();
    void sendSplitsAtTheWriteLimit();
    void sendIsWholeOrNothing_data();
    void sendIsWholeOrNothing();
    void largeDeliveryArrivesWhole();
    void incomingBytesReachEveryListener();
    void unplugClosesAndNotifiesOnce();
    void virtualInstrumentAnswers();
    void virtualInstrumentUnplugsMidAnswer();
    void virtualInstrumentRefusesToOpen();
    void fastInstrumentIsHeldBackNotDropped();
};

// deviceNames replaces the list's contents, so "stale" is gone and only the "No Assign" entry
// remains when there are no devices. Without a driver, selecting a port reports kOpenFailed.
void TestBulkLibTransfer::noDevicesListsNoAssignOnly()
{
    auto state = std::make_shared<FakeState>();
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    QStringList names{QStringLiteral("stale")};
    transfer.deviceNames(&names);
    QCOMPARE(names, QStringList{QStringLiteral("No Assign")});

    BulkLibTransfer withoutDriver(kSupported, nullptr);
    withoutDriver.deviceNames(&names);
    QCOMPARE(names, QStringList{QStringLiteral("No Assign")});
    QCOMPARE(withoutDriver.selectDevice(1), BulkLibTransfer::kOpenFailed);
}

// Only the supported device is listed, once per port: two ports give two "VESPERA" entries after
// "No Assign". With every device accepted the count is 1 + 1 + 2 = 4.
void TestBulkLibTransfer::portsBecomeEntries()
{
    auto state = std::make_shared<FakeState>();
    state->devices = {{0x1111, 0x2222, QStringLiteral("Other Synth"), 1},
                      {kVendor, kProduct, QStringLiteral("VESPERA"), 2}};
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    QStringList names;
    transfer.deviceNames(&names);
    QCOMPARE(names, (QStringList{QStringLiteral("No Assign"), QStringLiteral("VESPERA"),
                                 QStringLiteral("VESPERA")}));

    // An empty supported list accepts every device.
    BulkLibTransfer any({}, std::make_unique<FakeDriver>(state));
    any.deviceNames(&names);
    QCOMPARE(names.size(), 4);
}

// Entry 0 is "No Assign" and succeeds without opening a port. Entries 1 and 2 are the device's two
// ports. Entries 3 and -1 lie outside the list, return 3 and leave no port open.
void TestBulkLibTransfer::selectDeviceBounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("openPorts");
    QTest::newRow("No Assign") << 0 << 0 << 0;
    QTest::newRow("first port") << 1 << 0 << 1;
    QTest::newRow("second port") << 2 << 0 << 1;
    QTest::newRow("past the end") << 3 << 3 << 0;
    QTest::newRow("negative") << -1 << 3 << 0;
}

void TestBulkLibTransfer::selectDeviceBounds()
{
    QFETCH(int, index);
    QFETCH(int, result);
    QFETCH(int, openPorts);
    auto state = std::make_shared<FakeState>();
    state->devices = {{kVendor, kProduct, QStringLiteral("VESPERA"), 2}};
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    QCOMPARE(transfer.selectDevice(1), 0); // something open first: every select closes it
    QCOMPARE(transfer.selectDevice(index), result);
    QCOMPARE(state->openPorts, openPorts);
    QCOMPARE(transfer.selectedIndex(), index); // the choice stands even when its port failed
}

// Checks that a send larger than one write leaves in pieces and in order, with a second send kept
// behind it.
void TestBulkLibTransfer::largeSendLeavesInOrder()
{
    auto state = std::make_shared<FakeState>();
    state->devices = {{kVendor, kProduct, QStringLiteral("VESPERA"), 1}};
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    QCOMPARE(transfer.selectDevice(1), 0);
    // The i % 127 pattern makes any reordered or repeated piece show up in the final comparison.
    QByteArray bytes(100000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 127);
    transfer.send(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
    // A small send right behind it queues after the rest, never ahead of it.
    QByteArray small("\xF0\x7D\xF7");
    transfer.send(reinterpret_cast<const quint8 *>(small.constData()), small.size());
    QTRY_VERIFY_WITH_TIMEOUT(state->written.size() == bytes.size() + small.size(), 10000);
    std::lock_guard<std::mutex> guard(state->lock);
    QCOMPARE(state->writeSizes.value(0), 65536);
    // 100000 - 65536 = 34464. The second write may also carry the three small bytes, hence the
    // lower bound.
    QVERIFY(state->writeSizes.value(1) >= 34464); // with or without the small send
    QCOMPARE(state->written, bytes + small);
}

// 100000 bytes leave as exactly two writes, 65536 then 34464, when nothing else is queued.
void TestBulkLibTransfer::sendSplitsAtTheWriteLimit()
{
    auto state = std::make_shared<FakeState>();
    state->devices = {{kVendor, kProduct, QStringLiteral("VESPERA"), 1}};
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    QCOMPARE(transfer.selectDevice(1), 0);
    const QByteArray bytes(100000, '\x11');
    transfer.send(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
    QTRY_VERIFY_WITH_TIMEOUT(state->written.size() == bytes.size(), 10000);
    std::lock_guard<std::mutex> guard(state->lock);
    QCOMPARE(state->writeSizes, (QVector<int>{65536, 34464}));
}

void TestBulkLibTransfer::sendIsWholeOrNothing_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("failWritesFrom");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("headBytes"); // what of it reaches the port
    QTest::addColumn<bool>("nextArrives");
    // The first piece goes to the port directly and the remainder must fit the output ring. One
    // byte over most is refused outright, nothing is written, and the following send still
    // arrives.
    const int most = BulkLibTransfer::kMaxWrite + UsbBulkPortOutputThread::kCapacity;
    QTest::newRow("rest larger than the output ring") << most + 1 << -1 << false << 0 << true;
    QTest::newRow("largest that fits") << most << -1 << true << most << true;
    // When the very first write fails the send returns false, nothing reaches the port, and the
    // send queued behind it is lost too.
    QTest::newRow("first write fails") << 100000 << 0 << false << 0 << false;
    // The send is accepted and its first kMaxWrite bytes are written; write index 1 then fails and
    // the rest is dropped along with the queued follow-up.
    QTest::newRow("a later piece fails") << 200000 << 1 << true << BulkLibTransfer::kMaxWrite << false;
}

void TestBulkLibTransfer::sendIsWholeOrNothing()
{
    QFETCH(int, length);
    QFETCH(int, failWritesFrom);
    QFETCH(bool, accepted);
    QFETCH(int, headBytes);
    QFETCH(bool, nextArrives);
    auto state = std::make_shared<FakeState>();
    state->devices = {{kVendor, kProduct, QStringLiteral("VESPERA"), 1}};
    state->failWritesFrom = failWritesFrom;
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    QCOMPARE(transfer.selectDevice(1), 0);
    QByteArray bytes(length, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 127);
    QCOMPARE(transfer.send(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size()), accepted);
    // The next send, queued behind a piece that fails, goes with it.
    const QByteArray behind("\xF0\x7D\xF7");
    // Refused while the ring is full: whole or nothing holds for it too.
    const bool behindTaken =
        transfer.send(reinterpret_cast<const quint8 *>(behind.constData()), behind.size());
    // The follow-up is expected only if it should survive and send actually accepted it.
    const QByteArray expected = bytes.left(headBytes) + (nextArrives && behindTaken ? behind : QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(state->written.size() >= expected.size(), 10000);
    // Waiting past the first match catches bytes that arrive too late to fail the earlier check.
    QTest::qWait(200); // time for more that must not follow
    {
        std::lock_guard<std::mutex> guard(state->lock);
        QCOMPARE(state->written.size(), expected.size());
        QVERIFY(state->written == expected);
        // Lets writes succeed again and empties the record, so the last comparison sees only the
        // new send.
        state->failWritesFrom = -1;
        state->written.clear();
    }
    // The link stays usable.
    QVERIFY(transfer.send(reinterpret_cast<const quint8 *>(behind.constData()), behind.size()));
    QTRY_COMPARE_WITH_TIMEOUT(state->written, behind, 10000);
}

// Two deliveries in a row, the first larger than the incoming ring, must reach the listener whole
// and in order.
void TestBulkLibTransfer::largeDeliveryArrivesWhole()
{
    // A driver may hand over far more in one call than the incoming ring holds.
    auto state = std::make_shared<FakeState>();
    state->devices = {{kVendor, kProduct, QStringLiteral("VESPERA"), 1}};
    Listener listener;
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    transfer.addListener(&listener);
    QCOMPARE(transfer.selectDevice(1), 0);
    // 5 * kCapacity + 7 bytes: five full rings plus a remainder that is not ring-aligned.
    QByteArray bytes(5 * BulkPortEventPusherThread::kCapacity + 7, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 127);
    // Read under the lock because advise writes this field from the transfer.
    IUsbBulkPortObserver *observer = nullptr;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        observer = state->portObserver;
    }
    QVERIFY(observer);
    // Called from the test thread, standing in for the driver's own callback thread.
    observer->dataReceived(reinterpret_cast<const quint8 *>(bytes.constData()), quint32(bytes.size()));
    observer->dataReceived(reinterpret_cast<const quint8 *>(bytes.constData()), 3);
    QVERIFY(listener.waitForBytes(bytes.size() + 3));
    QCOMPARE(listener.received(), bytes + bytes.left(3));
    transfer.removeListener(&listener);
}

void TestBulkLibTransfer::incomingBytesReachEveryListener()
{
    auto state = std::make_shared<FakeState>();
    state->devices = {{kVendor, kProduct, QStringLiteral("VESPERA"), 1}};
    Listener first, second, removed; // outlive the link that calls them
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    transfer.addListener(&first);
    transfer.addListener(&removed);
    transfer.addListener(&second);
    transfer.addListener(&first); // once
    // First was added twice and must still receive each byte once. The removed listener must
    // receive nothing.
    transfer.removeListener(&removed);
    QCOMPARE(transfer.selectDevice(1), 0);
    QByteArray expected;
    // 50 packets of 64 bytes, each filled with its packet number: 3200 bytes whose order is
    // checked at the end.
    for (int packet = 0; packet < 50; ++packet) {
        const QByteArray bytes(64, char(packet));
        expected += bytes;
        std::lock_guard<std::mutex> guard(state->lock);
        // The lock is held so the transfer cannot stop the port and clear portObserver during this
        // call.
        state->portObserver->dataReceived(reinterpret_cast<const quint8 *>(bytes.constData()),
                                          quint32(bytes.size()));
    }
    QVERIFY(first.waitForBytes(expected.size()));
    QVERIFY(second.waitForBytes(expected.size()));
    QCOMPARE(first.received(), expected);
    QCOMPARE(second.received(), expected);
    QVERIFY(removed.received().isEmpty());
}

// Removes the only device and reports a device change. The port must be closed, the selection
// reset to -1, and each listener told exactly once.
void TestBulkLibTransfer::unplugClosesAndNotifiesOnce()
{
    auto state = std::make_shared<FakeState>();
    state->devices = {{kVendor, kProduct, QStringLiteral("VESPERA"), 1}};
    Listener first, second;
    BulkLibTransfer transfer(kSupported, std::make_unique<FakeDriver>(state));
    transfer.addListener(&first);
    transfer.addListener(&second);
    QCOMPARE(transfer.selectDevice(1), 0);
    QCOMPARE(state->openPorts, 1);
    IUsbBulkObserver *observer;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->devices.clear();
        observer = state->observer;
    }
    // Called outside the lock, since the transfer may reenter the driver while handling it.
    observer->devicesChanged();
    QVERIFY(first.waitForChanges(1));
    QVERIFY(second.waitForChanges(1));
    QTRY_COMPARE_WITH_TIMEOUT(state->openPorts, 0, 10000);
    QCOMPARE(transfer.selectedIndex(), -1);
    QTest::qWait(100); // time for a second notice that must not come
    QCOMPARE(first.changes(), 1);
    QCOMPARE(second.changes(), 1);
    // Sending without a port does nothing.
    transfer.send(reinterpret_cast<const quint8 *>("\xF8"), 1);
    QStringList names;
    transfer.deviceNames(&names);
    QCOMPARE(names, QStringList{QStringLiteral("No Assign")});
}

// The virtual instrument shows up as one "VESPERA" entry. A dump request for the firmware address
// is answered with the matching bulk dump.
void TestBulkLibTransfer::virtualInstrumentAnswers()
{
    Listener listener;
    BulkLibTransfer transfer(kSupported, std::make_unique<VirtualInstrumentDriver>());
    transfer.addListener(&listener);
    QStringList names;
    transfer.deviceNames(&names);
    QCOMPARE(names, (QStringList{QStringLiteral("No Assign"), QStringLiteral("VESPERA")}));
    QCOMPARE(transfer.selectDevice(1), 0);
    const QByteArray request = InstrumentMessages::dumpRequest(kFirmwareVersionAddress);
    transfer.send(reinterpret_cast<const quint8 *>(request.constData()), request.size());
    const QByteArray answer =
        InstrumentMessages::bulkDump(kFirmwareVersionAddress, QByteArray::fromHex("01020000000103"));
    QVERIFY(listener.waitForBytes(answer.size()));
    QCOMPARE(listener.received(), answer);
}

// The instrument unplugs itself after sending 700 bytes in 64-byte packets partway through its
// answer. Exactly those 700 bytes must still reach the listener, along with one device notice.
void TestBulkLibTransfer::virtualInstrumentUnplugsMidAnswer()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.unplugAfterBytes = 700;
    content.config.packetSize = 64;
    Listener first, second;
    BulkLibTransfer transfer(kSupported, std::make_unique<VirtualInstrumentDriver>(content));
    transfer.addListener(&first);
    transfer.addListener(&second);
    QCOMPARE(transfer.selectDevice(1), 0);
    const QByteArray request = InstrumentMessages::dumpRequest(kPerformanceHeaderAddress);
    transfer.send(reinterpret_cast<const quint8 *>(request.constData()), request.size());
    QVERIFY(first.waitForChanges(1));
    QVERIFY(second.waitForChanges(1));
    // The transfer resets its selection on its own once it has handled the unplug.
    QTRY_COMPARE_WITH_TIMEOUT(transfer.selectedIndex(), -1, 10000);
    // What arrived before the unplug is still handed over, the device change may come first.
    QTRY_COMPARE_WITH_TIMEOUT(first.received().size(), 700, 10000);
    QTest::qWait(100); // time for a second notice that must not come
    QCOMPARE(first.changes(), 1);
    QStringList names;
    transfer.deviceNames(&names);
    QCOMPARE(names, QStringList{QStringLiteral("No Assign")});
}

// With two ports the list has "No Assign" plus two entries, and opening port entry 2 reports
// kOpenFailed.
void TestBulkLibTransfer::virtualInstrumentRefusesToOpen()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.openFails = true;
    content.config.ports = 2;
    BulkLibTransfer transfer(kSupported, std::make_unique<VirtualInstrumentDriver>(content));
    QStringList names;
    transfer.deviceNames(&names);
    QCOMPARE(names.size(), 3);
    QCOMPARE(transfer.selectDevice(2), BulkLibTransfer::kOpenFailed);
}

// The listener sleeps 50 microseconds per delivery while an instrument with rate 0 sends more than
// five incoming rings' worth. Every byte must still arrive in order.
void TestBulkLibTransfer::fastInstrumentIsHeldBackNotDropped()
{
    // An unpaced instrument and a slow listener: far more than the incoming ring holds.
    class SlowListener : public Listener
    {
    public:
        void dataReceived(const quint8 *data, int length) override
        {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            Listener::dataReceived(data, length);
        }
    };
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.rate = 0;
    content.performance = buildPerformance("Held Back", 400, 200);
    QVERIFY(content.performance.size() > 5 * BulkPortEventPusherThread::kCapacity);
    SlowListener listener;
    BulkLibTransfer transfer(kSupported, std::make_unique<VirtualInstrumentDriver>(content));
    transfer.addListener(&listener);
    QCOMPARE(transfer.selectDevice(1), 0);
    const QByteArray request = InstrumentMessages::dumpRequest(kPerformanceHeaderAddress);
    transfer.send(reinterpret_cast<const quint8 *>(request.constData()), request.size());
    QVERIFY(listener.waitForBytes(content.performance.size()));
    QCOMPARE(listener.received(), content.performance);
}

// Runs the test class without a GUI application. The moc include is needed because a Q_OBJECT
// class is defined in this file.
QTEST_GUILESS_MAIN(TestBulkLibTransfer)
#include "tst_bulklibtransfer.moc"
