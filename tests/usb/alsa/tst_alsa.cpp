/*
 * Tests the ALSA-backed USB bulk driver against a sound system laid out in a temporary folder,
 * with sysfs cards and links and /proc MIDI descriptions. One end of a socket pair stands in for a
 * raw MIDI device. Fixture builds the tree, and openFirstPort gives the driver an opener that
 * hands out the socket end for a single port. The test then writes on the peer end and watches
 * what the port delivers through Collector, whose locks let the port's thread and the test thread
 * share the collected state.
 */
#include "usb/IUsbBulkDevice.h"
#include "usb/IUsbBulkObserver.h"
#include "usb/IUsbBulkPort.h"
#include "usb/IUsbBulkPortObserver.h"
#include "usb/alsa/AlsaUsbBulkDriver.h"
#include "usb/alsa/SysfsSoundCardSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One end of a socket pair standing in for a raw MIDI device.
class SocketHandle : public RawMidiHandle
{
public:
    // The overrun count a test sets, read and reset as the kernel's is, and how often it was read.
    struct Overruns
    {
        // lost is swapped to 0 when taken, so a count set once is handed over once; reads counts
        // the takes.
        std::atomic<quint64> lost{0};
        std::atomic<int> reads{0};
    };
    explicit SocketHandle(int fd, std::shared_ptr<Overruns> overruns = {})
        : m_fd(fd), m_overruns(std::move(overruns))
    {
    }
    // The handle owns its descriptor and closes it when destroyed.
    ~SocketHandle() override { ::close(m_fd); }
    int fd() const override { return m_fd; }
    quint64 takeLostBytes() override
    {
        // Without a shared count, nothing is ever lost.
        if (!m_overruns)
            return 0;
        const quint64 lost = m_overruns->lost.exchange(0);
        ++m_overruns->reads;
        return lost;
    }

private:
    int m_fd;
    std::shared_ptr<Overruns> m_overruns;
};

// Collects what a port delivers, for checks from the test thread.
class Collector : public IUsbBulkPortObserver
{
public:
    // May be called on the port's own thread. The lock guards the buffer, and notify_all wakes a
    // waiting waitFor.
    void dataReceived(const quint8 *data, quint32 length) override
    {
        std::lock_guard<std::mutex> guard(lock);
        bytes.append(reinterpret_cast<const char *>(data), int(length));
        ++calls;
        changed.notify_all();
    }
    bool waitFor(int size, int ms = 5000)
    {
        std::unique_lock<std::mutex> guard(lock);
        // True once at least size bytes have come in all, whatever deliveries they arrived in;
        // false after ms.
        return changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return bytes.size() >= size; });
    }
    QByteArray received()
    {
        std::lock_guard<std::mutex> guard(lock);
        return QByteArray(bytes.constData(), bytes.size()); // a deep copy: no data shared across threads
    }
    int callCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    // Atomic and unlocked, since tests read it through QTRY loops.
    void portEnded() override { ++ends; }
    void bytesLost() override
    {
        std::lock_guard<std::mutex> guard(lock);
        // Records the buffer size at the moment of the loss, so a test can tell which bytes came
        // before it.
        lossAt.append(bytes.size());
    }
    // How many bytes had arrived at each loss reported.
    QList<int> losses()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lossAt;
    }
    std::atomic<int> ends{0};

private:
    std::mutex lock;
    std::condition_variable changed;
    QByteArray bytes;
    QList<int> lossAt;
    int calls = 0;
};

class CountingObserver : public IUsbBulkObserver
{
public:
    std::atomic<int> changes{0};
    void devicesChanged() override { ++changes; }
};

void writeFile(const QString &path, const QByteArray &content)
{
    // Parent folders are made first. A failed QVERIFY here returns only from this helper, after
    // recording the failure.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A system with an onboard card, a two-port USB instrument, a USB audio card without MIDI.
struct Fixture
{
    QTemporaryDir dir;
    QString root() const { return dir.path(); }

    void addCard(int number, const QString &devicePath)
    {
        // For card 1 at pci0000:00/usb1/1-2/1-2:1.1 the target is that path followed by
        // /sound/card1, and sys/class/sound/card1 links to it.
        const QString target = root() + QStringLiteral("/sys/devices/") + devicePath +
                               QStringLiteral("/sound/card%1").arg(number);
        QDir().mkpath(target);
        QDir().mkpath(root() + QStringLiteral("/sys/class/sound"));
        QFile::link(target, root() + QStringLiteral("/sys/class/sound/card%1").arg(number));
        // sysfs gives every card a "device" link to its parent device.
        QFile::link(QFileInfo(target).path() + QStringLiteral("/.."), target + QStringLiteral("/device"));
    }
    void addUsbDevice(const QString &usbPath, const char *vendor, const char *product, const char *name)
    {
        // The USB attributes lie in the USB device's folder, the parent of the card's interface
        // folder, each ending in a newline as sysfs values do.
        const QString base = root() + QStringLiteral("/sys/devices/") + usbPath;
        writeFile(base + QStringLiteral("/idVendor"), QByteArray(vendor) + "\n");
        writeFile(base + QStringLiteral("/idProduct"), QByteArray(product) + "\n");
        writeFile(base + QStringLiteral("/product"), QByteArray(name) + "\n");
    }
    void addMidi(int card, int device, int subdevices)
    {
        // Each subdevice gets one Output block and one Input block; the number of lines starting
        // with "Output" is what countOutputSubdevices counts.
        QByteArray text = "VESPERA MIDI\n\n";
        for (int s = 0; s < subdevices; ++s)
            text += "Output " + QByteArray::number(s) + "\n  Tx bytes     : 0\n";
        for (int s = 0; s < subdevices; ++s)
            text += "Input " + QByteArray::number(s) + "\n  Rx bytes     : 0\n";
        writeFile(root() + QStringLiteral("/proc/asound/card%1/midi%2").arg(card).arg(device), text);
    }
    // Three cards: card 0 on PCI with MIDI, card 1 on USB with two MIDI subdevices, and card 2 on
    // USB with no MIDI file. Listing yields the two USB devices, with 2 and 0 ports.
    void build()
    {
        addCard(0, QStringLiteral("pci0000:00/0000:00:1f.3"));
        addMidi(0, 0, 1); // not on USB: never listed
        addUsbDevice(QStringLiteral("pci0000:00/usb1/1-2"), "0a4f", "1c2d", "VESPERA");
        addCard(1, QStringLiteral("pci0000:00/usb1/1-2/1-2:1.1"));
        addMidi(1, 0, 2);
        addUsbDevice(QStringLiteral("pci0000:00/usb1/1-3"), "1234", "0001", "Desk Speakers");
        addCard(2, QStringLiteral("pci0000:00/usb1/1-3/1-3:1.0"));
    }
};

} // namespace

class TestAlsa : public QObject
{
    Q_OBJECT

private slots:
    void listsUsbCardsWithTheirPorts();
    void emptySystemListsNothing();
    void portMovesBytesBothWays();
    void busyPortFailsToOpen();
    void writeWaitsForRoomAndKeepsOrder();
    void stalledWriteGivesUp();
    void portThatEndsSaysSo();
    void overrunReachesTheObserverAfterTheBytesRead();
    void stoppedPortSaysNothing();
    void deviceChangesReachTheObserver();
    void procCounting_data();
    void procCounting();

private:
    // Members are destroyed in reverse order: port, then device, then driver. peer stays -1 when
    // no socket pair was made.
    struct Opened
    {
        std::unique_ptr<AlsaUsbBulkDriver> driver;
        std::unique_ptr<IUsbBulkDevice> device;
        std::unique_ptr<IUsbBulkPort> port;
        int peer = -1;
    };
    Opened openFirstPort(Fixture &fixture, int socketBuffer = 0,
                         std::shared_ptr<SocketHandle::Overruns> overruns = {});
};

void TestAlsa::listsUsbCardsWithTheirPorts()
{
    Fixture fixture;
    fixture.build();
    AlsaUsbBulkDriver driver(std::make_unique<SysfsSoundCardSource>(fixture.root(), nullptr), false);
    QVector<UsbDeviceDescriptor> devices;
    QVERIFY(driver.getDeviceList(&devices));
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices[0].vendorId, quint16(0x0a4f));
    QCOMPARE(devices[0].productId, quint16(0x1c2d));
    QCOMPARE(devices[0].name, QStringLiteral("VESPERA"));
    QCOMPARE(devices[1].name, QStringLiteral("Desk Speakers"));

    quint32 ports = 0;
    auto instrument = driver.openDevice(0);
    QVERIFY(instrument);
    QVERIFY(instrument->getPortCount(&ports));
    QCOMPARE(ports, 2u);
    auto speakers = driver.openDevice(1);
    QVERIFY(speakers->getPortCount(&ports));
    QCOMPARE(ports, 0u);
    QVERIFY(!speakers->openPort(0));
    // Index 2 is past the two devices listed.
    QVERIFY(!driver.openDevice(2));
}

void TestAlsa::emptySystemListsNothing()
{
    QTemporaryDir empty;
    AlsaUsbBulkDriver driver(std::make_unique<SysfsSoundCardSource>(empty.path(), nullptr), false);
    // A stale entry shows that the list is replaced, not appended to.
    QVector<UsbDeviceDescriptor> devices{{1, 2, QStringLiteral("stale")}};
    QVERIFY(driver.getDeviceList(&devices));
    QVERIFY(devices.isEmpty());
}

TestAlsa::Opened TestAlsa::openFirstPort(Fixture &fixture, int socketBuffer,
                                         std::shared_ptr<SocketHandle::Overruns> overruns)
{
    Opened opened;
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return opened;
    // Small socket buffers make a large write wait for the reader sooner.
    if (socketBuffer > 0) {
        ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &socketBuffer, sizeof socketBuffer);
        ::setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &socketBuffer, sizeof socketBuffer);
    }
    opened.peer = pair[1];
    // Shared by every copy of the opener lambda. Setting it to -1 after the first handout makes
    // any second open fail.
    auto handed = std::make_shared<int>(pair[0]);
    auto source = std::make_unique<SysfsSoundCardSource>(
        fixture.root(),
        [handed, overruns](int card, RawMidiPortAddress port) -> std::unique_ptr<RawMidiHandle> {
            // Only card 1, device 0, subdevice 1 opens; every other port gets null, which the
            // busy-port test relies on.
            if (card != 1 || port.device != 0 || port.subdevice != 1 || *handed < 0)
                return nullptr;
            const int fd = *handed;
            *handed = -1; // a port opens once
            return std::make_unique<SocketHandle>(fd, overruns);
        });
    opened.driver = std::make_unique<AlsaUsbBulkDriver>(std::move(source), false);
    QVector<UsbDeviceDescriptor> devices;
    // Listing comes before openDevice, as in the listing test, so index 0 is the instrument.
    opened.driver->getDeviceList(&devices);
    opened.device = opened.driver->openDevice(0);
    if (opened.device)
        opened.port = opened.device->openPort(1);
    return opened;
}

void TestAlsa::portMovesBytesBothWays()
{
    Fixture fixture;
    fixture.build();
    Opened opened = openFirstPort(fixture);
    QVERIFY(opened.port);
    Collector collector;
    QVERIFY(opened.port->advise(&collector));

    const QByteArray request = QByteArray::fromHex("f0411000004e0a0000f7");
    QVERIFY(
        opened.port->write(reinterpret_cast<const quint8 *>(request.constData()), quint32(request.size())));
    QByteArray got(request.size(), '\0');
    // One read must return the whole request, showing it was written in one piece.
    QCOMPARE(::read(opened.peer, got.data(), size_t(got.size())), ssize_t(request.size()));
    QCOMPARE(got, request);

    QByteArray answer;
    // Values 0 to 127 repeating, so a reordered or dropped byte changes the comparison.
    for (int i = 0; i < 3000; ++i)
        answer.append(char(i & 0x7F));
    const std::vector<char> raw(answer.begin(), answer.end());
    QCOMPARE(::write(opened.peer, raw.data(), 1000), ssize_t(1000)); // two deliveries
    QCOMPARE(::write(opened.peer, raw.data() + 1000, 2000), ssize_t(2000));
    QVERIFY(collector.waitFor(answer.size()));
    QCOMPARE(collector.received(), answer);

    // After stop, a byte written on the peer must bring no delivery, and writes through the port
    // fail.
    opened.port->stop();
    const int calls = collector.callCount();
    QCOMPARE(::write(opened.peer, "x", 1), ssize_t(1));
    QTest::qWait(100); // time for a delivery that must not come
    QCOMPARE(collector.callCount(), calls);
    QVERIFY(!opened.port->write(reinterpret_cast<const quint8 *>("y"), 1));
    ::close(opened.peer);
}

void TestAlsa::busyPortFailsToOpen()
{
    Fixture fixture;
    fixture.build();
    Opened opened = openFirstPort(fixture);
    QVERIFY(opened.port);
    // The same port again, and a port the opener refuses, both fail.
    QVERIFY(!opened.device->openPort(1));
    QVERIFY(!opened.device->openPort(0));
    QVERIFY(!opened.device->openPort(2));
    ::close(opened.peer);
}

void TestAlsa::writeWaitsForRoomAndKeepsOrder()
{
    Fixture fixture;
    fixture.build();
    Opened opened = openFirstPort(fixture, 4096);
    QVERIFY(opened.port);
    QByteArray big(int(IUsbBulkPort::kMaxWriteLength), '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((i * 7) & 0x7F);

    QByteArray drained;
    // Reads in 1024-byte pieces with 200 µs pauses, so with 4096-byte buffers the write has to
    // wait for room many times. The thread ends when everything has arrived or a read returns
    // nothing.
    std::thread reader([&] {
        char buffer[1024];
        while (drained.size() < big.size()) {
            const ssize_t n = ::read(opened.peer, buffer, sizeof buffer);
            if (n <= 0)
                break;
            drained.append(buffer, int(n));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    QVERIFY(opened.port->write(reinterpret_cast<const quint8 *>(big.constData()), quint32(big.size())));
    reader.join();
    // Equal bytes show that waiting for room neither dropped nor reordered any.
    QCOMPARE(drained, big);
    // More than one write's worth is refused whole.
    QByteArray tooBig(int(IUsbBulkPort::kMaxWriteLength) + 1, 'a');
    QVERIFY(
        !opened.port->write(reinterpret_cast<const quint8 *>(tooBig.constData()), quint32(tooBig.size())));
    ::close(opened.peer);
}

void TestAlsa::stalledWriteGivesUp()
{
    Fixture fixture;
    fixture.build();
    Opened opened = openFirstPort(fixture, 4096);
    QVERIFY(opened.port);
    // Nobody reads the other end: the write must fail, not hang.
    QByteArray big(int(IUsbBulkPort::kMaxWriteLength), 'a');
    // With small buffers and no reader, the write can never complete, and the port must return
    // false instead of blocking.
    QVERIFY(!opened.port->write(reinterpret_cast<const quint8 *>(big.constData()), quint32(big.size())));
    ::close(opened.peer);
}

void TestAlsa::portThatEndsSaysSo()
{
    Fixture fixture;
    fixture.build();
    Opened opened = openFirstPort(fixture);
    QVERIFY(opened.port);
    Collector collector;
    QVERIFY(opened.port->advise(&collector));
    QCOMPARE(::write(opened.peer, "\xf8", 1), ssize_t(1));
    // One byte arriving shows the port is running before the peer closes.
    QVERIFY(collector.waitFor(1));
    ::close(opened.peer); // the device goes away
    // Told once, and writes fail instead of hanging.
    QTRY_COMPARE_WITH_TIMEOUT(collector.ends.load(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!opened.port->write(reinterpret_cast<const quint8 *>("\xf8"), 1), 5000);
    opened.port->stop();
    opened.port.reset();
    // Stopping and destroying the port afterwards does not report the end a second time.
    QCOMPARE(collector.ends.load(), 1);
}

void TestAlsa::overrunReachesTheObserverAfterTheBytesRead()
{
    // The kernel counts what its full buffer dropped; the port reports it once, after the
    // bytes that were read with it, and says nothing while the count stays 0.
    Fixture fixture;
    fixture.build();
    auto overruns = std::make_shared<SocketHandle::Overruns>();
    Opened opened = openFirstPort(fixture, 0, overruns);
    QVERIFY(opened.port);
    Collector collector;
    QVERIFY(opened.port->advise(&collector));
    QCOMPARE(::write(opened.peer, "\xf0\x41", 2), ssize_t(2));
    QVERIFY(collector.waitFor(2));
    // The count is taken once after the first delivery; since it was 0, no loss is reported.
    QTRY_COMPARE_WITH_TIMEOUT(overruns->reads.load(), 1, 5000); // the count after that read
    QVERIFY(collector.losses().isEmpty());
    overruns->lost.store(17);
    QCOMPARE(::write(opened.peer, "\x10\x20", 2), ssize_t(2));
    QVERIFY(collector.waitFor(4));
    // The 17 lost bytes are taken with the read of the second two bytes, and the loss is reported
    // after they arrive, at 4 bytes.
    QTRY_COMPARE_WITH_TIMEOUT(collector.losses(), QList<int>{4}, 5000);
    QCOMPARE(::write(opened.peer, "\xf7", 1), ssize_t(1));
    QVERIFY(collector.waitFor(5));
    // The count went back to 0 when taken, so the next read reports nothing more.
    QCOMPARE(collector.losses(), QList<int>{4});
    opened.port->stop();
    ::close(opened.peer);
}

void TestAlsa::stoppedPortSaysNothing()
{
    Fixture fixture;
    fixture.build();
    Opened opened = openFirstPort(fixture);
    QVERIFY(opened.port);
    Collector collector;
    QVERIFY(opened.port->advise(&collector));
    opened.port->stop();
    opened.port.reset();
    ::close(opened.peer);
    // A port stopped before its device goes away never calls portEnded.
    QCOMPARE(collector.ends.load(), 0);
}

void TestAlsa::deviceChangesReachTheObserver()
{
    Fixture fixture;
    fixture.build();
    AlsaUsbBulkDriver driver(std::make_unique<SysfsSoundCardSource>(fixture.root(), nullptr), false);
    CountingObserver observer;
    QVERIFY(driver.advise(&observer));
    QVERIFY(!driver.advise(&observer)); // once
    driver.reportDevicesChanged();
    // Checked with no waiting, so the call reaches the observer before reportDevicesChanged
    // returns.
    QCOMPARE(observer.changes.load(), 1);
}

void TestAlsa::procCounting_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    // Only lines that begin with "Output" count; Input lines and text before the word on a line do
    // not.
    QTest::newRow("none") << QByteArray("Card\n\nInput 0\n  Rx bytes : 0\n") << 0;
    QTest::newRow("one") << QByteArray("Card\n\nOutput 0\n  Tx bytes : 0\nInput 0\n") << 1;
    QTest::newRow("four") << QByteArray("X\n\nOutput 0\nOutput 1\nOutput 2\nOutput 3\n") << 4;
    QTest::newRow("not at line start") << QByteArray("X  Output 0\n") << 0;
}

void TestAlsa::procCounting()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QCOMPARE(SysfsSoundCardSource::countOutputSubdevices(text), count);
}

// Runs with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAlsa)
#include "tst_alsa.moc"
