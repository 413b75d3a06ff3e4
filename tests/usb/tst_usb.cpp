/*
 * Exercises the USB transfer pieces without a device: a ring buffer is checked against fixed cases
 * and against a deque model, and the three transfer threads are driven against RecordingClient,
 * which stands in for the link and logs each callback with its bytes. Threads are started with
 * restart and fed by push, pushLoss, pushDeviceEvent or queue, from the test or from a helper
 * thread. They are judged by the order, grouping and contents of the recorded calls. The client's
 * gate lets a test hold a handler thread inside a callback so that work piles up behind it, which
 * is how queueing, stopping and destruction under load are checked.
 */
#include "usb/BulkEventPusherThread.h"
#include "usb/BulkPortEventPusherThread.h"
#include "usb/BulkTransferThreadClient.h"
#include "usb/CircularBuffer.h"
#include "usb/UsbBulkPortOutputThread.h"

#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Generous: the machine may be loaded.
constexpr auto kPatience = std::chrono::seconds(20);
// The same 20-second limit as an int of milliseconds, for the QTRY macros and the polling loop,
// which take a plain number rather than a chrono duration.
constexpr int kPatienceMs = 20000;

// One callback as the client saw it: its name and a copy of the bytes passed, which is empty for
// callbacks that carry none.
struct Call
{
    QByteArray name;
    QByteArray bytes;
};

// Stands in for the USB link: records every call the threads make, in order. A closed gate holds
// the calling thread inside its handler.
class RecordingClient : public BulkTransferThreadClient
{
public:
    // Reports every write as accepted, so the output thread never meets a failed write in these
    // tests.
    bool writePort(const quint8 *data, int length) override
    {
        record("write", data, length);
        return true;
    }
    void checkDevices() override { record("check", nullptr, 0); }
    void notifyDeviceChanged() override { record("changed", nullptr, 0); }
    void notifyData(const quint8 *data, int length) override { record("data", data, length); }
    void notifyBytesLost() override { record("lost", nullptr, 0); }

    // Returns a copy taken under the lock, so a caller can iterate it while handler threads keep
    // appending.
    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    // Blocks until at least count calls have been recorded or kPatience runs out, and returns
    // false on timeout so QVERIFY fails instead of the test hanging. The count is a total since
    // construction, not a number of new calls.
    bool waitForCalls(std::size_t count) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_calls.size() >= count; });
    }

    // While the gate is closed, every callback entering record is logged and then blocks until
    // openGate, whichever thread makes it.
    void closeGate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gateClosed = true;
    }
    // notify_all wakes every handler held in record as well as any waiter, since all of them share
    // one condition variable.
    void openGate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gateClosed = false;
        m_changed.notify_all();
    }
    // True once a callback has been logged while the gate was closed and is still waiting in
    // record; tests use it to know a handler thread is stuck before they queue more work behind
    // it.
    bool waitUntilHeld() const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kPatience, [&] { return m_held; });
    }

private:
    // Logs first, then blocks, so a held call is already visible to waitForCalls. wait releases
    // the mutex, so other threads can still read the log or open the gate meanwhile. m_held is one
    // shared flag: with two handlers held at once, the first to leave clears it for both.
    void record(const char *name, const quint8 *data, int length)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_calls.push_back({name, QByteArray(reinterpret_cast<const char *>(data), length)});
        m_held = m_gateClosed;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_gateClosed; });
        m_held = false;
    }

    // mutable so the const readers can lock and wait; one mutex and one condition variable cover
    // the log, the gate and m_held together.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Call> m_calls;
    bool m_gateClosed = false;
    bool m_held = false;
};

// Views a byte array's data as the unsigned bytes the thread interfaces take, without copying it.
const quint8 *bytesOf(const QByteArray &array)
{
    return reinterpret_cast<const quint8 *>(array.constData());
}

// Builds a packet whose bytes tell packets apart: every byte holds the low 8 bits of number and
// the first holds the next 8. For number 300 and size 3 the bytes are 1, 44, 44. Callers pass a
// size of at least 1, since the first byte is overwritten.
QByteArray packet(int number, int size)
{
    QByteArray bytes(size, char(number));
    bytes[0] = char(number >> 8);
    return bytes;
}

// Keeps only the callback names, in recorded order, for comparing call sequences.
QByteArrayList namesOf(const std::vector<Call> &calls)
{
    QByteArrayList names;
    for (const Call &call : calls)
        names << call.name;
    return names;
}

} // namespace

// Each slot is one test; a _data slot supplies the rows for the slot of the same name.
class TestUsb : public QObject
{
    Q_OBJECT

private slots:
    // Ring buffer
    void ringWrite_data();
    void ringWrite();
    void ringWrapsInOrder();
    void ringAgainstModel();
    void ringRecursiveLock();

    // Transfer threads
    void recordFitsOrIsDropped_data();
    void recordFitsOrIsDropped();
    void portDataArrivesWholeAndInOrder();
    void lossArrivesBetweenTheBytesAroundIt();
    void deviceEventChecksThenNotifies();
    void outputWritesInPieces();
    void outputQueuesAllOrNothing();
    void producersDoNotWaitForHandlers();
    void stopHandsOverQueuedThenEnds();
    void restartWhileRunningGoesOn();
    void destructionDrainsAndJoins();
};

// --- Ring buffer ---------------------------------------------------------------------------------

void TestUsb::ringWrite_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("written");
    // Each row fills the ring with held bytes and then writes length more; written is what should
    // fit. In the first row 16 - 12 = 4 of the 10 bytes fit.
    QTest::newRow("10 into 16 holding 12") << 16 << 12 << 10 << 4;
    QTest::newRow("fits exactly") << 16 << 6 << 10 << 10;
    QTest::newRow("full") << 16 << 16 << 1 << 0;
    QTest::newRow("nothing") << 16 << 0 << 0 << 0;
    // A negative length writes nothing, and a ring built with capacity 0 accepts nothing at all.
    QTest::newRow("negative") << 16 << 0 << -5 << 0;
    QTest::newRow("no storage") << 0 << 0 << 3 << 0;
}

void TestUsb::ringWrite()
{
    QFETCH(int, capacity);
    QFETCH(int, held);
    QFETCH(int, length);
    QFETCH(int, written);
    CircularBuffer ring(capacity);
    const QByteArray filler(held, 'a');
    // The filler always fits, since held never exceeds capacity in any row.
    QCOMPARE(ring.write(filler.constData(), held), held);
    // qMax keeps the source array from being built with a negative size, while the negative length
    // itself is still passed to write.
    const QByteArray bytes(qMax(length, 0), 'b');
    QCOMPARE(ring.write(bytes.constData(), length), written);
    QCOMPARE(ring.count(), held + written);

    // The read buffer is larger than the ring, so read must return only what is held rather than
    // the room offered.
    QByteArray out(capacity + 4, 0);
    QCOMPARE(ring.read(out.data(), out.size()), held + written);
    // The filler comes first, then exactly the part of the second write that fit.
    QCOMPARE(out.left(held + written), filler + QByteArray(written, 'b'));
    QCOMPARE(ring.count(), 0);
}

void TestUsb::ringWrapsInOrder()
{
    CircularBuffer ring(16);
    char out[16] = {};
    QCOMPARE(ring.write("0123456789ab", 12), 12);
    // A null destination discards the bytes. The read position moves to 10 with 2 bytes left, so
    // the next 12 bytes run past the end of the 16-byte storage and wrap to its start.
    QCOMPARE(ring.read(nullptr, 10), 10); // discarded
    QCOMPARE(ring.write("cdefghijklmn", 12), 12);
    // 2 left over plus 12 new makes 14 held, two short of full.
    QCOMPARE(ring.count(), 14);
    QCOMPARE(ring.read(out, 3), 3);
    QCOMPARE(QByteArray(out, 3), QByteArray("abc"));
    // Asking for 16 with 11 held returns 11; the following read of 1 from an empty ring returns 0.
    QCOMPARE(ring.read(out, 16), 11);
    QCOMPARE(QByteArray(out, 11), QByteArray("defghijklmn"));
    QCOMPARE(ring.read(out, 1), 0);
}

void TestUsb::ringAgainstModel()
{
    // Random writes and reads run against a std::deque holding what the ring should contain.
    // Capacity 37 with lengths 0 to 49 makes full rings, partial writes and wraps common, and seed
    // 3 makes the run repeatable.
    CircularBuffer ring(37);
    std::deque<char> model;
    QRandomGenerator generator(3);
    char next = 0;
    for (int step = 0; step < 5000; ++step) {
        const int length = int(generator.bounded(50));
        if (generator.bounded(2)) {
            QByteArray bytes(length, 0);
            for (char &c : bytes)
                c = next++;
            const int written = ring.write(bytes.constData(), length);
            // A write stores as much as fits, so a partial write is expected here, not a refusal.
            QCOMPARE(written, qMin(length, 37 - int(model.size())));
            model.insert(model.end(), bytes.constData(), bytes.constData() + written);
            // Rewinds the counter by the bytes refused, so the next write continues the sequence
            // right after the last byte the ring took. For example, next at 10, length 8 and
            // written 5: the loop leaves next at 18, and this sets it to 15.
            next = char(next - (length - written));
        } else {
            QByteArray out(length, 0);
            const int read = ring.read(out.data(), length);
            // A read returns at most what the model holds, and each byte must match the model's
            // front.
            QCOMPARE(read, qMin(length, int(model.size())));
            for (int i = 0; i < read; ++i) {
                QCOMPARE(out[i], model.front());
                model.pop_front();
            }
        }
        // count is checked after every step, whether it read or wrote.
        QCOMPARE(ring.count(), int(model.size()));
    }
}

void TestUsb::ringRecursiveLock()
{
    // The second argument is expected to let one thread lock twice; with it, the nested lock and
    // unlock pairs must not deadlock.
    CircularBuffer recursive(8, true);
    recursive.lock();
    recursive.lock();
    recursive.unlock();
    recursive.unlock();
    CircularBuffer plain(8);
    // std::unique_lock accepts the buffer, so it offers lock and unlock the way standard lockable
    // types do.
    std::unique_lock<CircularBuffer> lock(plain);
    QVERIFY(lock.owns_lock());
}

// --- Transfer threads ------------------------------------------------------------------------------

void TestUsb::recordFitsOrIsDropped_data()
{
    QTest::addColumn<bool>("eventThread");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("queued");
    // The port thread is expected to take a record of 11516 bytes and refuse one byte more, and
    // the event thread to take 4796 and refuse 4797. An empty packet still queues a record.
    QTest::newRow("port 11516") << false << 11516 << true;
    QTest::newRow("port 11517") << false << 11517 << false;
    QTest::newRow("port empty packet") << false << 0 << true;
    QTest::newRow("event 4796") << true << 4796 << true;
    QTest::newRow("event 4797") << true << 4797 << false;
}

void TestUsb::recordFitsOrIsDropped()
{
    QFETCH(bool, eventThread);
    QFETCH(int, size);
    QFETCH(bool, queued);
    RecordingClient client;
    // Nothing is started, so pendingBytes shows exactly what push left in the ring.
    const QByteArray bytes(size, 'x');
    // Not started: the record stays in the ring, or is not there at all.
    std::unique_ptr<BulkTransferThread> thread;
    bool pushed = false;
    if (eventThread) {
        auto events = std::make_unique<BulkEventPusherThread>(&client);
        pushed = events->push(bytesOf(bytes), size);
        thread = std::move(events);
    } else {
        auto port = std::make_unique<BulkPortEventPusherThread>(&client);
        pushed = port->push(bytesOf(bytes), size);
        thread = std::move(port);
    }
    QCOMPARE(pushed, queued);
    // An accepted record takes 4 bytes more than its payload: a 0-byte packet leaves 4 pending,
    // and 11516 bytes leave 11520.
    QCOMPARE(thread->pendingBytes(), queued ? size + 4 : 0);
}

void TestUsb::portDataArrivesWholeAndInOrder()
{
    RecordingClient client;
    BulkPortEventPusherThread thread(&client);
    // Started first, so the handler drains while the producer pushes; that is what lets the ring
    // fill and some pushes fail.
    thread.restart(QThread::TimeCriticalPriority);

    // A driver thread pushes packets while the handler drains; whatever is taken arrives in
    // order, several packets to a call once they queue up, and nothing taken is lost.
    QByteArrayList accepted;
    // Only packets whose push returned true go into accepted, so a refused packet must never
    // appear in the output.
    std::thread producer([&] {
        for (int i = 0; i < 3000; ++i) {
            const QByteArray bytes = packet(i, 1 + i % 64);
            if (thread.push(bytesOf(bytes), bytes.size()))
                accepted << bytes;
        }
    });
    producer.join();
    QVERIFY(!accepted.isEmpty());
    const QByteArray expected = accepted.join();
    QByteArray received;
    // Polls every 10 ms up to kPatienceMs. received is rebuilt from the whole log each time
    // because calls returns every call so far, not just the new ones.
    for (int waited = 0; waited < kPatienceMs && received.size() < expected.size(); waited += 10) {
        received.clear();
        for (const Call &call : client.calls()) {
            QCOMPARE(call.name, QByteArray("data"));
            received += call.bytes;
        }
        if (received.size() < expected.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QCOMPARE(received, expected);
    // Each data call carries at least one packet, so there can be no more calls than accepted
    // packets.
    QVERIFY(client.calls().size() <= std::size_t(accepted.size()));
}

void TestUsb::lossArrivesBetweenTheBytesAroundIt()
{
    // Queued before the thread runs, so that all of it waits in the ring at once: the bytes
    // before the gap and after it must not be handed over as one stream.
    RecordingClient client;
    BulkPortEventPusherThread thread(&client);
    const QByteArray before = packet(1, 20);
    const QByteArray after = packet(2, 30);
    QVERIFY(thread.push(bytesOf(before), before.size()));
    thread.pushLoss();
    QVERIFY(thread.push(bytesOf(after), after.size()));
    thread.pushLoss();
    thread.restart(QThread::TimeCriticalPriority);
    // Exactly four calls are expected: the bytes before and after each loss mark stay in separate
    // data calls, with a lost call after each.
    QTRY_COMPARE_WITH_TIMEOUT(client.calls().size(), std::size_t(4), kPatienceMs);
    const std::vector<Call> calls = client.calls();
    QCOMPARE(calls[0].name, QByteArray("data"));
    QCOMPARE(calls[0].bytes, before);
    QCOMPARE(calls[1].name, QByteArray("lost"));
    QCOMPARE(calls[2].name, QByteArray("data"));
    QCOMPARE(calls[2].bytes, after);
    QCOMPARE(calls[3].name, QByteArray("lost"));
}

void TestUsb::deviceEventChecksThenNotifies()
{
    RecordingClient client;
    BulkEventPusherThread thread(&client);
    thread.restart(QThread::TimeCriticalPriority);
    // Each device event is expected to give a check and then a changed call, in that order, and
    // the two events are not merged.
    QVERIFY(thread.pushDeviceEvent());
    QVERIFY(thread.pushDeviceEvent());
    QVERIFY(client.waitForCalls(4));
    QCOMPARE(namesOf(client.calls()), (QByteArrayList{"check", "changed", "check", "changed"}));
}

void TestUsb::outputWritesInPieces()
{
    RecordingClient client;
    UsbBulkPortOutputThread thread(&client);
    thread.restart(QThread::TimeCriticalPriority);
    QVERIFY(thread.isEmpty());

    // The pattern i*7 + i/256 shifts from one 256-byte block to the next, so pieces joined in the
    // wrong order would not match the original.
    QByteArray bytes(200000, 0);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 256);
    QVERIFY(thread.queue(bytesOf(bytes), bytes.size()));
    QVERIFY(client.waitForCalls(4));
    const std::vector<Call> calls = client.calls();
    QList<int> sizes;
    QByteArray written;
    for (const Call &call : calls) {
        QCOMPARE(call.name, QByteArray("write"));
        sizes << call.bytes.size();
        written += call.bytes;
    }
    // 200000 bytes go out as three writes of 65536 and a last one of 200000 - 3 * 65536 = 3392.
    QCOMPARE(sizes, (QList<int>{65536, 65536, 65536, 3392}));
    QCOMPARE(written, bytes);
    QTRY_VERIFY_WITH_TIMEOUT(thread.isEmpty(), kPatienceMs);

    // Later sends follow in order.
    QVERIFY(thread.queue(bytesOf(bytes), 10));
    // After the first transfer has drained, wake follows the new queue; the fifth call must be
    // exactly those 10 bytes.
    thread.wake();
    QVERIFY(client.waitForCalls(5));
    QCOMPARE(client.calls().back().bytes, bytes.left(10));
}

void TestUsb::outputQueuesAllOrNothing()
{
    RecordingClient client;
    UsbBulkPortOutputThread thread(&client);
    // One byte over kCapacity is refused whole and leaves nothing queued.
    const QByteArray bytes(UsbBulkPortOutputThread::kCapacity + 1, 'o');
    QVERIFY(!thread.queue(bytesOf(bytes), bytes.size()));
    QVERIFY(thread.isEmpty());
    QVERIFY(thread.queue(bytesOf(bytes), 100));
    // With 100 queued, kCapacity - 99 more would make kCapacity + 1 and is refused; kCapacity -
    // 100 fills it exactly.
    QVERIFY(!thread.queue(bytesOf(bytes), UsbBulkPortOutputThread::kCapacity - 99));
    QVERIFY(thread.queue(bytesOf(bytes), UsbBulkPortOutputThread::kCapacity - 100));
    QCOMPARE(thread.pendingBytes(), UsbBulkPortOutputThread::kCapacity);

    // Queued before the thread ran: handed over once it does.
    thread.restart(QThread::NormalPriority);
    // Started only now, so all kCapacity bytes were already waiting. Four write calls are awaited
    // before their sizes are added up.
    QVERIFY(client.waitForCalls(4));
    int total = 0;
    for (const Call &call : client.calls())
        total += call.bytes.size();
    QCOMPARE(total, UsbBulkPortOutputThread::kCapacity);
}

void TestUsb::producersDoNotWaitForHandlers()
{
    RecordingClient client;
    BulkPortEventPusherThread thread(&client);
    thread.restart(QThread::TimeCriticalPriority);
    // Closing the gate before the first push makes the handler stop inside notifyData for "a".
    client.closeGate();
    QVERIFY(thread.push(bytesOf("a"), 1));
    QVERIFY(client.waitUntilHeld());
    // The handler is stuck; pushes still return at once and queue up.
    for (int i = 0; i < 10; ++i)
        QVERIFY(thread.push(bytesOf("b"), 1));
    // Ten one-byte records at 5 pending bytes each: 1 byte of payload plus 4.
    QCOMPARE(thread.pendingBytes(), 10 * 5);
    client.openGate();
    // What queued meanwhile comes in one call.
    QVERIFY(client.waitForCalls(2));
    // The first call was "a"; the second must be all ten "b" bytes together.
    QCOMPARE(client.calls().at(1).bytes, QByteArray(10, 'b'));
}

void TestUsb::stopHandsOverQueuedThenEnds()
{
    RecordingClient client;
    BulkPortEventPusherThread thread(&client);
    thread.restart(QThread::TimeCriticalPriority);
    client.closeGate();
    QVERIFY(thread.push(bytesOf("first"), 5));
    QVERIFY(client.waitUntilHeld());
    // "second" and "third" queue behind the held handler.
    QVERIFY(thread.push(bytesOf("second"), 6));
    QVERIFY(thread.push(bytesOf("third"), 5));

    // Stop is requested while the handler is still held: pushes from now on are refused, but what
    // was already queued must still go out.
    thread.requestStop();
    QVERIFY(!thread.push(bytesOf("late"), 4));
    client.openGate();
    QVERIFY(client.waitForCalls(2));
    // The thread must end by itself after handing over its queue, leaving exactly the held call
    // and one call with the two queued packets joined.
    QTRY_VERIFY_WITH_TIMEOUT(!thread.isRunning(), kPatienceMs);
    const std::vector<Call> calls = client.calls();
    QCOMPARE(calls.size(), std::size_t(2));
    QCOMPARE(calls[1].bytes, QByteArray("secondthird"));

    // Opening the port again brings the thread back.
    thread.restart(QThread::TimeCriticalPriority);
    QVERIFY(thread.push(bytesOf("again"), 5));
    QVERIFY(client.waitForCalls(3));
    QCOMPARE(client.calls().back().bytes, QByteArray("again"));
}

void TestUsb::restartWhileRunningGoesOn()
{
    RecordingClient client;
    BulkPortEventPusherThread thread(&client);
    thread.restart(QThread::TimeCriticalPriority);
    // A second restart while the thread is already running must leave one working thread.
    thread.restart(QThread::TimeCriticalPriority);
    // A stop request taken back by a restart before the thread noticed it.
    for (int round = 0; round < 50; ++round) {
        // Each round requests a stop and restarts at once; the push must be accepted and its call
        // must arrive. There is one call per round, so the total after round r is r + 1.
        thread.requestStop();
        thread.restart(QThread::TimeCriticalPriority);
        const QByteArray bytes = packet(round, 3);
        QVERIFY(thread.push(bytesOf(bytes), bytes.size()));
        QVERIFY(client.waitForCalls(std::size_t(round + 1)));
    }
    QVERIFY(thread.isRunning());
}

void TestUsb::destructionDrainsAndJoins()
{
    RecordingClient client;
    // All three thread types share one client, so closing its gate holds the handler that calls in
    // first and every one after it.
    auto events = std::make_unique<BulkEventPusherThread>(&client);
    auto port = std::make_unique<BulkPortEventPusherThread>(&client);
    auto output = std::make_unique<UsbBulkPortOutputThread>(&client);
    events->restart(QThread::TimeCriticalPriority);
    port->restart(QThread::TimeCriticalPriority);
    output->restart(QThread::TimeCriticalPriority);
    client.closeGate();
    QVERIFY(port->push(bytesOf("p0"), 2));
    // p0 is the held call; the 19 pn records, the device event and the output bytes all queue
    // while it is held.
    QVERIFY(client.waitUntilHeld());
    for (int i = 1; i < 20; ++i)
        QVERIFY(port->push(bytesOf("pn"), 2));
    QVERIFY(events->pushDeviceEvent());
    QVERIFY(output->queue(bytesOf("out"), 3));

    // Opens the gate 50 ms later from another thread, while the main thread is already inside the
    // destructors below. Each destructor must wait for its handler and hand over what was queued
    // before it returns.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        client.openGate();
    });
    // Destroyed in this order: output, then events, then port.
    output.reset();
    events.reset();
    port.reset();
    opener.join();

    const QByteArrayList names = namesOf(client.calls());
    // The packets that queued behind the held call come in one.
    QCOMPARE(names.count("data"), 2);
    QByteArray data;
    for (const Call &call : client.calls())
        if (call.name == "data")
            data += call.bytes;
    // p0 alone, then the nineteen pn packets as one call: 2 + 38 bytes in all.
    QCOMPARE(data, QByteArray("p0") + QByteArray("pn").repeated(19));
    // Each other queued item was handed over exactly once before its thread was joined.
    QCOMPARE(names.count("write"), 1);
    QCOMPARE(names.count("check"), 1);
    QCOMPARE(names.count("changed"), 1);
}

QTEST_GUILESS_MAIN(TestUsb)
#include "tst_usb.moc"
