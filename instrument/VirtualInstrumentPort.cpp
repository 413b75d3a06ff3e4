/*
 * Simulates one port of the virtual instrument: write() queues the program's bytes, and the port's
 * own delivery thread parses them, hands complete system exclusive messages to the instrument and
 * delivers its answers to the observer in paced packets. Both queues and the stop flag share one
 * lock and condition variable; advise() starts the thread once and the destructor stops it before
 * releasing the claim.
 */
#include "instrument/VirtualInstrumentPort.h"

#include "usb/ThreadName.h"

#include "instrument/VirtualInstrument.h"
#include "protocol/InstrumentProtocol.h"
#include "usb/IUsbBulkPortObserver.h"

namespace {

using Clock = std::chrono::steady_clock;

// Delivery is paced in steps of this much link time, as USB moves data in frames.
constexpr auto kFrame = std::chrono::milliseconds(1);
// How often a port whose device went away looks whether the instrument is back.
constexpr auto kDeadPortLook = std::chrono::milliseconds(20);

bool isHeader(const QByteArray &m)
{
    // Byte 1 the manufacturer, the high nibble of byte 2 the bulk dump status, byte 8 the high
    // byte of the address; shorter messages are never a header.
    return m.size() >= 13 && quint8(m[1]) == kManufacturerId && (quint8(m[2]) & 0xF0) == kBulkDumpStatus &&
           quint8(m[8]) == kPerformanceHeaderAddress.high;
}

bool isFooter(const QByteArray &m)
{
    return m.size() >= 13 && quint8(m[1]) == kManufacturerId && (quint8(m[2]) & 0xF0) == kBulkDumpStatus &&
           quint8(m[8]) == kPerformanceFooterAddress.high;
}

} // namespace

VirtualInstrumentPort::VirtualInstrumentPort(std::shared_ptr<VirtualInstrument> instrument, int index,
                                             quint64 generation)
    : m_instrument(std::move(instrument)), m_index(index), m_generation(generation)
{
}

VirtualInstrumentPort::~VirtualInstrumentPort()
{
    // Stopping joins the delivery thread first, so the claim is released only once nothing runs on
    // this port.
    stop();
    m_instrument->releasePort(m_index);
}

bool VirtualInstrumentPort::advise(IUsbBulkPortObserver *observer)
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    // A second advise, a null observer or a stopped port starts no thread.
    if (!observer || m_delivery.joinable() || m_stopped)
        return false;
    m_delivery = std::thread([this, observer] {
        // "virtual-" marks the simulated instrument's threads: not the program's own.
        ThreadName::setCurrent("virtual-deliver");
        deliveryLoop(observer);
    });
    return true;
}

void VirtualInstrumentPort::stop()
{
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_stopped = true;
    }
    m_queueChanged.notify_all();
    // Called on the delivery thread itself, as from an observer callback, it only sets the flag:
    // that thread cannot join itself, and the loop returns on the flag.
    if (m_delivery.joinable() && m_delivery.get_id() != std::this_thread::get_id())
        m_delivery.join();
}

bool VirtualInstrumentPort::write(const quint8 *data, quint32 length)
{
    // A port from before the latest unplug refuses writes even after a replug.
    if (length > kMaxWriteLength || !m_instrument->isPresent() ||
        m_instrument->plugGeneration() != m_generation || m_instrument->failsWrite(data, length))
        return false;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        if (m_stopped)
            return false;
        m_written.emplace_back(reinterpret_cast<const char *>(data), int(length));
    }
    m_queueChanged.notify_all();
    return true;
}

void VirtualInstrumentPort::takeWritten(const QByteArray &bytes)
{
    std::vector<MidiMessageRecord> records;
    m_parser.parse(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size(), records);
    for (const MidiMessageRecord &record : records) {
        // Only system exclusive records go on to take(); any other message is ignored.
        if (record.status == 0xF0)
            take(QByteArray(reinterpret_cast<const char *>(record.bytes.data()), int(record.bytes.size())));
    }
}

void VirtualInstrumentPort::take(const QByteArray &message)
{
    QByteArrayList answers;
    // A header starts a new performance, dropping any one left unfinished; every message until the
    // footer, whatever it is, joins it.
    if (isHeader(message)) {
        m_takingPerformance = true;
        m_incomingPerformance = message;
    } else if (m_takingPerformance) {
        m_incomingPerformance += message;
        if (isFooter(message)) {
            m_takingPerformance = false;
            answers = m_instrument->takePerformance(m_incomingPerformance);
            m_incomingPerformance.clear();
        }
    } else {
        answers = m_instrument->answer(message);
    }
    // Muted, the instrument has still heard and kept the message; only its answers are dropped.
    if (answers.isEmpty() || m_instrument->isMute())
        return;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        for (const QByteArray &answer : answers)
            m_queue.push_back(answer);
    }
    m_queueChanged.notify_all();
}

void VirtualInstrumentPort::endAfterUnplug(IUsbBulkPortObserver *observer)
{
    // The device's going away tells the link, which then stops the port: one change, as the
    // link expects of an unplug. Should the instrument be back before the link looked, this
    // port still belongs to the device that went; its read fails, so the link closes it then.
    std::unique_lock<std::mutex> guard(m_queueLock);
    while (!m_stopped) {
        if (m_instrument->isPresent()) {
            guard.unlock();
            observer->portEnded();
            return;
        }
        // Presence is polled every kDeadPortLook; stop() wakes the wait at once.
        m_queueChanged.wait_for(guard, kDeadPortLook);
    }
}

bool VirtualInstrumentPort::sleepUntil(Clock::time_point when)
{
    std::unique_lock<std::mutex> guard(m_queueLock);
    // True when the time came, false when stop() came first.
    return !m_queueChanged.wait_until(guard, when, [this] { return m_stopped; });
}

void VirtualInstrumentPort::deliveryLoop(IUsbBulkPortObserver *observer)
{
    const VirtualInstrumentConfig &config = m_instrument->config();
    // qMax keeps a zero packet size from stalling the packet loop below.
    const int packetSize = qMax(1, config.packetSize);
    // Link time runs from the start of a burst; an idle link, or a change of rate, starts the
    // next burst afresh.
    Clock::time_point burstStart = Clock::now();
    qint64 burstBytes = 0;
    qint64 burstRate = 0;
    bool idle = true;
    // The packets of one frame, handed over in one call as a raw MIDI read returns whatever
    // has arrived since the last one.
    QByteArray frame;
    const auto flush = [&frame, observer] {
        if (!frame.isEmpty())
            observer->dataReceived(reinterpret_cast<const quint8 *>(frame.constData()),
                                   quint32(frame.size()));
        frame.clear();
    };

    for (;;) {
        QByteArray message;
        std::deque<QByteArray> written;
        {
            std::unique_lock<std::mutex> guard(m_queueLock);
            // Bytes gathered for a frame go out before the thread blocks, with the lock released
            // around the observer call; an empty queue also ends the burst.
            if (m_queue.empty() && m_written.empty()) {
                guard.unlock();
                flush();
                guard.lock();
                idle = true;
            }
            m_queueChanged.wait(guard,
                                [this] { return m_stopped || !m_queue.empty() || !m_written.empty(); });
            if (m_stopped)
                return;
            // Writes go before answers: all written chunks are taken at once, and an answer is
            // taken only when none wait.
            written.swap(m_written);
            if (written.empty()) {
                message = m_queue.front();
                m_queue.pop_front();
            }
        }
        if (!written.empty()) {
            for (const QByteArray &bytes : written)
                takeWritten(bytes);
            continue;
        }
        // A port opened before the latest unplug delivers nothing more; it ends once the
        // instrument is back or the port is stopped.
        if (m_instrument->plugGeneration() != m_generation) {
            flush();
            endAfterUnplug(observer);
            return;
        }
        const VirtualInstrument::Delivery delivery = m_instrument->prepareOutgoing(&message);
        // The configured delay and the one the delivery asks for add up; after sleeping, pacing
        // starts a new burst.
        const int delayMs = config.delayMs + delivery.delayMs;
        if (delayMs > 0) {
            flush();
            if (!sleepUntil(Clock::now() + std::chrono::milliseconds(delayMs)))
                return;
            idle = true;
        }
        // Checked after the delay, so a failure staged while this answer waited still strikes
        // before it is sent.
        if (m_instrument->readFails()) {
            flush();
            observer->portEnded();
            return;
        }
        if (delivery.outgoing == VirtualInstrument::Outgoing::LostReported) {
            flush();
            observer->bytesLost();
            continue;
        }
        if (delivery.outgoing == VirtualInstrument::Outgoing::LostSilently)
            continue;
        const qint64 rate = m_instrument->currentRate();
        if (idle || rate != burstRate) {
            flush();
            burstStart = Clock::now();
            burstBytes = 0;
            burstRate = rate;
            idle = false;
        }
        const bool split = !delivery.packets.isEmpty();
        // With packetSize 64 a 150-byte message goes as 64, 64 and 22; with packets {5, 3} it goes
        // as 5, 3, then 64, 64 and 14, as value() falls back past the list.
        for (int offset = 0, packet = 0; offset < message.size(); ++packet) {
            const int length = qMin(split ? delivery.packets.value(packet, packetSize) : packetSize,
                                    message.size() - offset);
            if (rate > 0) {
                // At 1000000 bytes per second, a packet after 6400 burst bytes is due 6400 µs
                // after the burst start; unless it is more than one frame ahead it joins the
                // current frame at once.
                const auto due = burstStart + std::chrono::microseconds(burstBytes * 1000000 / rate);
                if (due > Clock::now() + kFrame) {
                    flush();
                    if (!sleepUntil(due))
                        return;
                }
            }
            // allowBytes may grant only part of the packet; that part is still delivered before
            // the unplug.
            const qint64 allowed = m_instrument->allowBytes(length);
            if (allowed > 0)
                frame.append(message.constData() + offset, int(allowed));
            if (allowed < length) {
                flush();
                m_instrument->unplug();
                endAfterUnplug(observer);
                return;
            }
            // Odd packets reach the program one read at a time.
            if (split)
                flush();
            offset += length;
            burstBytes += length;
        }
    }
}
