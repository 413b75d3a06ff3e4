/*
 * Acts as the instrument at the far end of the link. answer() turns a request into reply messages
 * and takePerformance() stores a written performance. prepareOutgoing() decides, per reply,
 * whether it goes out, is lost, or is corrupted, delayed, split or altered; allowBytes() and
 * currentRate() meter the bytes. Faults come from fixed thresholds (the nth message, bulk dump or
 * byte) and from an optional seeded ChaosSchedule, and each fault goes into m_faultLog. m_lock
 * guards counters, thresholds, ports and the schedule; a second lock and condition variable drive
 * the thread that replugs after a timed unplug.
 */
#include "instrument/VirtualInstrument.h"

#include "protocol/InstrumentMessages.h"
#include "protocol/ModelMidiParser.h"
#include "usb/IUsbBulkObserver.h"
#include "usb/ThreadName.h"

#include <QtEndian>
#include <algorithm>
#include <chrono>

namespace {

bool isOurs(const QByteArray &m, quint8 status)
{
    // Ours means at least 10 bytes of system exclusive with our manufacturer byte, the wanted
    // status in the high nibble of byte 2 (the low nibble is ignored) and both model group bytes.
    return m.size() >= 10 && quint8(m[0]) == 0xF0 && quint8(m[1]) == kManufacturerId &&
           (quint8(m[2]) & 0xF0) == status && quint8(m[3]) == kModelGroupId[0] &&
           quint8(m[4]) == kModelGroupId[1];
}

// Address of a request (offsets 6..8) or of a bulk dump (offsets 8..10).
InstrumentAddress requestAddress(const QByteArray &m)
{
    return {quint8(m[6]), quint8(m[7]), quint8(m[8])};
}

void appendBE(QByteArray *out, quint32 value, int bytes)
{
    // Writes the low `bytes` bytes of value, highest first: 0x00012345 with bytes 2 gives 0x23
    // 0x45.
    for (int i = bytes - 1; i >= 0; --i)
        out->append(char((value >> (8 * i)) & 0xFF));
}

void corruptChecksum(QByteArray *message)
{
    // The checksum sits two bytes from the end, before the closing byte. Adding 1 modulo 128
    // always changes it and keeps it 7-bit: 0x7F becomes 0x00.
    const int at = message->size() - 2;
    (*message)[at] = char((quint8(message->at(at)) + 1) & 0x7F);
}

// The polls: what the program asks again and again whether or not a transfer runs.
bool isPoll(const quint8 *data, quint32 length)
{
    // Built once; a write counts as a poll only if it equals one of them byte for byte.
    static const QByteArray status = InstrumentMessages::parameterRequest(kStatusAddress);
    static const QByteArray firmware = InstrumentMessages::dumpRequest(kFirmwareVersionAddress);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(length));
    return bytes == status || bytes == firmware;
}

} // namespace

VirtualInstrument::VirtualInstrument(VirtualInstrumentContent content)
    : m_content(std::move(content)), m_busy(m_content.config.busy), m_mute(m_content.config.mute)
{
    m_portOpen.fill(false, m_content.config.ports);
    // These thresholds count from the instrument's start; a value of 0 leaves the fault off.
    m_dropAt = m_content.config.dropMessage;
    m_loseAt = m_content.config.loseMessage;
    m_corruptAt = m_content.config.corruptChecksum;
    m_unplugAt = m_content.config.unplugAfterBytes;
    if (m_content.config.chaos)
        setChaos(m_content.config.chaosSeed, m_content.config.chaosRate);
}

VirtualInstrument::~VirtualInstrument()
{
    {
        std::lock_guard<std::mutex> guard(m_replugLock);
        // The flag is set under the replug lock, so the waiting loop cannot miss it between its
        // check and its wait.
        m_replugStopping = true;
    }
    m_replugWake.notify_all();
    if (m_replugThread.joinable())
        m_replugThread.join();
}

void VirtualInstrument::setChaos(quint32 seed, double rate)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_chaos = std::make_unique<ChaosSchedule>(seed, rate);
    }
    std::lock_guard<std::mutex> guard(m_replugLock);
    // The replug thread is started once and runs until destruction; stopChaos() leaves it idle.
    if (!m_replugThread.joinable())
        m_replugThread = std::thread([this] {
            ThreadName::setCurrent("virtual-replug");
            replugLoop();
        });
}

void VirtualInstrument::stopChaos()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_chaos.reset();
}

void VirtualInstrument::replugLoop()
{
    std::unique_lock<std::mutex> guard(m_replugLock);
    for (;;) {
        m_replugWake.wait(guard, [this] { return m_replugStopping || m_replugAtMs != 0; });
        if (m_replugStopping)
            return;
        // m_replugAtMs comes from InjectedFault::nowMs(), milliseconds of the steady clock since
        // its epoch, so it maps straight back onto a steady_clock time point.
        const auto due = std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_replugAtMs));
        if (m_replugWake.wait_until(guard, due, [this] { return m_replugStopping; }))
            return;
        m_replugAtMs = 0;
        // The lock is let go while replug() runs its observer call, so unplug() can set a new
        // replug time meanwhile.
        guard.unlock();
        replug();
        guard.lock();
    }
}

void VirtualInstrument::dropMessageFromNow(int nth)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Counts on from the messages already sent: nth 1 strikes the next message, and nth 0 never
    // strikes, because the count only grows past it.
    m_dropAt = m_messagesSent + nth;
}

void VirtualInstrument::loseMessageFromNow(int nth)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_loseAt = m_messagesSent + nth;
}

void VirtualInstrument::corruptBulkDumpFromNow(int nth)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_corruptAt = m_bulkDumpsSent + nth;
}

void VirtualInstrument::unplugAfterBytesFromNow(qint64 bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_unplugAt = m_bytesSent + bytes;
}

void VirtualInstrument::setObserver(IUsbBulkObserver *observer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_observer = observer;
}

void VirtualInstrument::unplug()
{
    IUsbBulkObserver *observer;
    int replugAfterMs;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // exchange makes a second unplug a no-op, so the fault is logged and announced once.
        if (m_unplugged.exchange(true))
            return;
        ++m_plugGeneration;
        observer = m_observer;
        // The replug delay is consumed here, so only the unplug it was set for is followed by a
        // replug.
        replugAfterMs = m_replugAfterMs;
        m_replugAfterMs = 0;
    }
    m_faultLog.record(InjectedFault::Unplugged, replugAfterMs);
    if (observer)
        observer->devicesChanged();
    if (replugAfterMs > 0) {
        {
            std::lock_guard<std::mutex> guard(m_replugLock);
            m_replugAtMs = InjectedFault::nowMs() + replugAfterMs;
        }
        m_replugWake.notify_all();
    }
}

void VirtualInstrument::replug()
{
    IUsbBulkObserver *observer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_unplugged.exchange(false))
            return;
        observer = m_observer;
    }
    m_faultLog.record(InjectedFault::Replugged);
    if (observer)
        observer->devicesChanged();
}

bool VirtualInstrument::claimPort(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A port opens for one claimant at a time, and never while unplugged or when the config says
    // opening fails.
    if (m_unplugged || m_content.config.openFails || index < 0 || index >= m_portOpen.size() ||
        m_portOpen[index])
        return false;
    m_portOpen[index] = true;
    return true;
}

void VirtualInstrument::releasePort(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index >= 0 && index < m_portOpen.size())
        m_portOpen[index] = false;
}

QByteArray VirtualInstrument::performance()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_content.performance;
}

QByteArrayList VirtualInstrument::performanceMessages()
{
    // The stored bytes go out message by message, as they stand.
    const QByteArray bytes = performance();
    // Only system-exclusive records are kept; anything else in the stored bytes is not sent.
    ModelMidiParser parser;
    std::vector<MidiMessageRecord> records;
    parser.parse(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size(), records);
    QByteArrayList messages;
    for (const MidiMessageRecord &record : records) {
        if (record.status == 0xF0)
            messages.append(
                QByteArray(reinterpret_cast<const char *>(record.bytes.data()), int(record.bytes.size())));
    }
    return messages;
}

QByteArray VirtualInstrument::songList() const
{
    QByteArray block;
    // Layout: a 2-byte count, then for each song a 2-byte number, a 4-byte date, a 2-byte name
    // length and the name; one song named Twice makes 2 + 13 = 15 bytes.
    appendBE(&block, quint32(m_content.songs.size()), 2);
    for (const StoredSong &song : m_content.songs) {
        appendBE(&block, song.number, 2);
        appendBE(&block, song.date, 4);
        appendBE(&block, quint32(song.name.size()), 2);
        block.append(song.name);
    }
    return block;
}

QByteArrayList VirtualInstrument::answer(const QByteArray &message)
{
    using namespace InstrumentMessages;
    const VirtualInstrumentConfig &config = m_content.config;
    // A status request gets a parameter change holding one byte, 1 when busy.
    if (isOurs(message, kParameterRequestStatus) && requestAddress(message) == kStatusAddress)
        return {parameterChange(kStatusAddress, QByteArray(1, char(m_busy ? 1 : 0)))};
    if (!isOurs(message, kDumpRequestStatus))
        return {};

    const InstrumentAddress address = requestAddress(message);
    if (address == kFirmwareVersionAddress) {
        QByteArray data;
        appendBE(&data, config.firmware, 4);
        // Firmware data is the 4-byte firmware value, a zero byte, then protocol major and minor:
        // 7 bytes in all.
        data.append(char(0)).append(char(config.protocolMajor)).append(char(config.protocolMinor));
        return {bulkDump(kFirmwareVersionAddress, data)};
    }
    if (address == kPerformanceHeaderAddress)
        return performanceMessages();
    if (address == kSongListAddress) {
        // The list comes in as few bulk dumps as hold it, numbered as a song's blocks are.
        const QByteArray list = songList();
        return songDumps(kSongListAddress, list, qMax(1, list.size()));
    }
    // The low address byte is the song number, matched against each stored song; a song with empty
    // data counts as absent.
    if (address.high == kSongDataAddress.high && address.mid == kSongDataAddress.mid) {
        for (const StoredSong &song : m_content.songs) {
            if (song.number == address.low && !song.data.isEmpty())
                return songDumps(address, song.data, config.songBlockBytes);
        }
        // No such song: a block count of 0 says there is nothing to send.
        return {bulkDump(address, songBlock(0, 0, QByteArray()))};
    }
    return {};
}

namespace {

// Changes the Nth data byte (from 1) of a performance's bulk dumps and mends that block's
// checksum, as an instrument that garbles what it stores while sending it back well formed.
void changeDataByte(QByteArray *performance, int n)
{
    constexpr int kAddressEnd = 11;
    int offset = 0;
    while (offset + InstrumentMessages::kBulkDumpOverhead <= performance->size()) {
        quint8 *const m = reinterpret_cast<quint8 *>(performance->data()) + offset;
        // The message length is read from bytes 5 and 6 as two 7-bit digits, plus 9.
        const int size = m[5] * 128 + m[6] + 9;
        if (size < InstrumentMessages::kBulkDumpOverhead || offset + size > performance->size())
            return;
        const int dataBytes = size - InstrumentMessages::kBulkDumpOverhead;
        // n counts on across blocks: if the first block holds 2 data bytes, n = 3 flips the first
        // data byte of the second block; an n past the last byte changes nothing.
        if (n <= dataBytes) {
            m[kAddressEnd + n - 1] ^= 0x01;
            // The checksum is recomputed over bytes 7 up to the one before it, so the block stays
            // well formed.
            m[size - 2] = InstrumentMessages::checksum(m + 7, size - 9);
            return;
        }
        n -= dataBytes;
        offset += size;
    }
}

} // namespace

QByteArrayList VirtualInstrument::takePerformance(const QByteArray &performance)
{
    quint8 writeResult = m_content.config.writeResult;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A write the schedule refuses leaves the instrument's performance as it was.
        if (m_chaos && m_chaos->refusesWrite())
            writeResult = 1;
        else
            m_content.performance = performance;
        // The stored copy is garbled only when the write was accepted; a nonzero configured result
        // still stores the new bytes.
        if (writeResult == 0 && m_content.config.changeWrittenByte > 0)
            changeDataByte(&m_content.performance, m_content.config.changeWrittenByte);
    }
    if (writeResult != 0)
        m_faultLog.record(InjectedFault::WriteRefused);
    QByteArray result;
    // The reply is a write-result bulk dump: the result byte, then the footer's three address
    // bytes.
    result.append(char(writeResult))
        .append(char(kPerformanceFooterAddress.high))
        .append(char(kPerformanceFooterAddress.mid))
        .append(char(kPerformanceFooterAddress.low));
    return {InstrumentMessages::bulkDump(kWriteResultAddress, result)};
}

VirtualInstrument::Delivery VirtualInstrument::prepareOutgoing(QByteArray *message)
{
    Delivery delivery;
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_messagesSent;
    // Scripted faults come first, in the order drop, lose, corrupt, and each ends the decision;
    // the schedule draws nothing for that message.
    if (m_dropAt > 0 && m_messagesSent == m_dropAt) {
        m_faultLog.record(InjectedFault::LostReported, 0, *message);
        delivery.outgoing = Outgoing::LostReported;
        return delivery;
    }
    if (m_loseAt > 0 && m_messagesSent == m_loseAt) {
        m_faultLog.record(InjectedFault::LostSilently, 0, *message);
        delivery.outgoing = Outgoing::LostSilently;
        return delivery;
    }
    const bool bulkDump = isOurs(*message, kBulkDumpStatus) && message->size() >= 13;
    if (bulkDump) {
        // Bulk dumps are counted only when the message was not already dropped or lost.
        ++m_bulkDumpsSent;
        if (m_corruptAt > 0 && m_bulkDumpsSent == m_corruptAt) {
            corruptChecksum(message);
            m_faultLog.record(InjectedFault::Corrupted, 0, *message);
            return delivery; // one fault a message
        }
    }
    if (!m_chaos)
        return delivery;

    const bool status = isOurs(*message, kParameterChangeStatus) &&
                        requestAddress(*message) == kStatusAddress && message->size() > 10;
    const bool firmware = bulkDump && InstrumentAddress{quint8(message->at(8)), quint8(message->at(9)),
                                                        quint8(message->at(10))} == kFirmwareVersionAddress;
    const ChaosSchedule::Fault fault = m_chaos->nextAnswer(
        status || firmware ? ChaosSchedule::Stream::Link : ChaosSchedule::Stream::Transfer, message->size(),
        bulkDump, status);
    if (!fault.injected)
        return delivery;
    qint64 lasts = 0;
    switch (fault.kind) {
    case InjectedFault::LostReported:
        delivery.outgoing = Outgoing::LostReported;
        break;
    case InjectedFault::LostSilently:
        delivery.outgoing = Outgoing::LostSilently;
        break;
    case InjectedFault::Corrupted:
        corruptChecksum(message);
        break;
    case InjectedFault::Delayed:
    case InjectedFault::DelayedLong:
        delivery.delayMs = fault.delayMs;
        lasts = fault.delayMs;
        break;
    case InjectedFault::Split:
        delivery.packets = fault.packets;
        break;
    case InjectedFault::Slowed:
        m_slowRate = fault.rate;
        m_slowUntilMs = InjectedFault::nowMs() + fault.delayMs;
        lasts = fault.delayMs;
        break;
    case InjectedFault::RealTime: {
        // From the last offset back, so that each offset still means the original message's.
        QVector<int> order(fault.realTimeAt.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&fault](int a, int b) { return fault.realTimeAt[a] > fault.realTimeAt[b]; });
        for (const int i : order)
            message->insert(fault.realTimeAt[i], fault.realTime.at(i));
        break;
    }
    case InjectedFault::Busy:
        (*message)[9] = char(1);
        break;
    case InjectedFault::Unplugged:
        // At least one byte goes first: an unplug point of 0 would mean none.
        m_unplugAt = m_bytesSent + qMax(1, fault.unplugAfter);
        m_replugAfterMs = fault.replugAfterMs;
        return delivery; // logged when it strikes
    default:
        break;
    }
    const bool lost = delivery.outgoing != Outgoing::Send;
    // Only losses and corruption keep the message in the log, and a corrupted one is logged as
    // sent, with its bad checksum.
    m_faultLog.record(fault.kind, lasts,
                      lost || fault.kind == InjectedFault::Corrupted ? *message : QByteArray());
    return delivery;
}

qint64 VirtualInstrument::allowBytes(qint64 length)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const qint64 limit = m_unplugAt;
    if (m_unplugged)
        return 0;
    // With 100 bytes sent, an unplug point of 150 and 80 bytes asked, 50 are allowed; a point
    // already passed gives 0.
    const qint64 allowed = limit > 0 ? qMin(length, limit - m_bytesSent) : length;
    // The unplug strikes once; an instrument plugged back in goes on sending.
    if (allowed < length)
        m_unplugAt = 0;
    // Only allowed bytes count as sent, so later thresholds are measured from where the link
    // actually stopped.
    m_bytesSent += qMax<qint64>(allowed, 0);
    return qMax<qint64>(allowed, 0);
}

qint64 VirtualInstrument::currentRate()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Within a slow spell the schedule's rate applies; after it the configured rate returns with
    // nothing needing to reset it.
    if (m_slowUntilMs > InjectedFault::nowMs())
        return m_slowRate;
    return m_content.config.rate;
}

bool VirtualInstrument::failsWrite(const quint8 *data, quint32 length)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Polls never fail and draw nothing from the write stream, so how often the program polls
        // does not shift which writes fail.
        if (!m_chaos || isPoll(data, length) || !m_chaos->failsWrite())
            return false;
    }
    m_faultLog.record(InjectedFault::WriteFailed);
    return true;
}
