#include "instrument/VirtualInstrument.h"

#include "protocol/InstrumentMessages.h"
#include "protocol/ModelMidiParser.h"
#include "usb/IUsbBulkObserver.h"

#include <QtEndian>

namespace {

bool isOurs(const QByteArray &m, quint8 status)
{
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
    for (int i = bytes - 1; i >= 0; --i)
        out->append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

VirtualInstrument::VirtualInstrument(VirtualInstrumentContent content)
    : m_content(std::move(content)), m_busy(m_content.config.busy), m_mute(m_content.config.mute)
{
    m_portOpen.fill(false, m_content.config.ports);
    m_dropAt = m_content.config.dropMessage;
    m_loseAt = m_content.config.loseMessage;
    m_corruptAt = m_content.config.corruptChecksum;
    m_unplugAt = m_content.config.unplugAfterBytes;
}

void VirtualInstrument::dropMessageFromNow(int nth)
{
    std::lock_guard<std::mutex> guard(m_lock);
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
    if (m_unplugged.exchange(true))
        return;
    IUsbBulkObserver *observer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        observer = m_observer;
    }
    if (observer)
        observer->devicesChanged();
}

bool VirtualInstrument::claimPort(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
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
    if (isOurs(message, kParameterRequestStatus) && requestAddress(message) == kStatusAddress)
        return {parameterChange(kStatusAddress, QByteArray(1, char(m_busy ? 1 : 0)))};
    if (!isOurs(message, kDumpRequestStatus))
        return {};

    const InstrumentAddress address = requestAddress(message);
    if (address == kFirmwareVersionAddress) {
        QByteArray data;
        appendBE(&data, config.firmware, 4);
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

QByteArrayList VirtualInstrument::takePerformance(const QByteArray &performance)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_content.performance = performance;
    }
    QByteArray result;
    result.append(char(m_content.config.writeResult))
        .append(char(kPerformanceFooterAddress.high))
        .append(char(kPerformanceFooterAddress.mid))
        .append(char(kPerformanceFooterAddress.low));
    return {InstrumentMessages::bulkDump(kWriteResultAddress, result)};
}

VirtualInstrument::Outgoing VirtualInstrument::prepareOutgoing(QByteArray *message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_messagesSent;
    if (m_dropAt > 0 && m_messagesSent == m_dropAt)
        return Outgoing::LostReported;
    if (m_loseAt > 0 && m_messagesSent == m_loseAt)
        return Outgoing::LostSilently;
    if (isOurs(*message, kBulkDumpStatus) && message->size() >= 13) {
        ++m_bulkDumpsSent;
        if (m_corruptAt > 0 && m_bulkDumpsSent == m_corruptAt) {
            const int at = message->size() - 2;
            (*message)[at] = char((quint8(message->at(at)) + 1) & 0x7F);
        }
    }
    return Outgoing::Send;
}

qint64 VirtualInstrument::allowBytes(qint64 length)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const qint64 limit = m_unplugAt;
    if (m_unplugged)
        return 0;
    const qint64 allowed = limit > 0 ? qMin(length, limit - m_bytesSent) : length;
    m_bytesSent += qMax<qint64>(allowed, 0);
    return qMax<qint64>(allowed, 0);
}
