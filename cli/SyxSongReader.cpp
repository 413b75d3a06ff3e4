/*
 * Cuts a captured byte stream into system exclusive messages, passes each complete one to the
 * analyser and stops once the analyser yields song data. feed() bounds each exclusive message
 * before the parser sees it; message() fixes the song number and notes when its dump began; read()
 * and outcome() turn that state into the result.
 */
#include "cli/SyxSongReader.h"

#include "cli/Interruption.h"
#include "protocol/InstrumentMessages.h"

namespace {

constexpr qint64 kReadChunk = 64 * 1024;
// Bulk dump: F0, maker, status, model group (2), byte count (2), model, address (3), ...
constexpr size_t kAddressOffset = 8;

// The address of a bulk dump from this instrument, whatever its checksum; false for other
// messages.
bool bulkDumpAddress(const std::vector<quint8> &m, InstrumentAddress *address)
{
    // Only the status byte's high four bits are compared; anything shorter than a bulk dump's
    // fixed bytes fails here, before the indexing.
    if (m.size() < size_t(InstrumentMessages::kBulkDumpOverhead) || m[0] != 0xF0 || m[1] != kManufacturerId ||
        (m[2] & 0xF0) != kBulkDumpStatus || m[3] != kModelGroupId[0] || m[4] != kModelGroupId[1] ||
        m[7] != kModelId)
        return false;
    *address = {m[kAddressOffset], m[kAddressOffset + 1], m[kAddressOffset + 2]};
    return true;
}

// Ends the message the parser is collecting; the parser hands back nothing for it.
constexpr quint8 kTuneRequest = 0xF6;

} // namespace

const int SyxSongReader::kMaxMessageBytes =
    InstrumentMessages::kBulkDumpOverhead + InstrumentMessages::kMaxByteCount;

SyxSongReader::SyxSongReader(int songNumber) : m_songNumber(songNumber)
{
    if (m_songNumber >= 0)
        m_analyser.setRequestedSongNumber(quint8(m_songNumber));
}

void SyxSongReader::feed(const quint8 *bytes, int count)
{
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const quint8 byte = bytes[i];
        if (byte >= 0xF8)
            continue; // real time: may sit inside a message and ends none
        // Any status byte starts a new message: after a skip, the parser's next piece begins at
        // this byte, so the dropped bytes never reach it.
        if (byte & 0x80) {
            if (m_skipping)
                start = i;
            m_skipping = false;
            m_inExclusive = byte == 0xF0;
            m_exclusiveBytes = 0;
            continue;
        }
        // Only data bytes inside an exclusive message count, F0 excluded: data byte number
        // kMaxMessageBytes + 1 makes the cut, the bytes before it are parsed and the tune request
        // closes the overlong message.
        if (!m_inExclusive || m_skipping || ++m_exclusiveBytes <= kMaxMessageBytes)
            continue;
        parse(bytes + start, i - start);
        parse(&kTuneRequest, 1);
        m_skipping = true;
    }
    // While skipping, the chunk's tail is dropped; m_skipping carries into the next feed, so a cut
    // message stays dropped across chunk borders.
    if (!m_skipping)
        parse(bytes + start, count - start);
}

void SyxSongReader::parse(const quint8 *bytes, int count)
{
    if (count <= 0)
        return;
    std::vector<MidiMessageRecord> records;
    m_parser.parse(bytes, count, records);
    for (const MidiMessageRecord &record : records) {
        if (record.kind == MidiMessageRecord::kComplete && record.status == 0xF0)
            message(record.bytes);
    }
}

void SyxSongReader::message(const std::vector<quint8> &bytes)
{
    if (m_complete)
        return;
    InstrumentAddress address{};
    const bool songDump = bulkDumpAddress(bytes, &address) && address.high == kSongDataAddress.high &&
                          address.mid == kSongDataAddress.mid;
    // With no song asked for, the first song data dump picks it, and the analyser learns it before
    // analysing that dump.
    if (songDump && m_songNumber < 0) {
        m_songNumber = address.low;
        m_analyser.setRequestedSongNumber(address.low);
    }
    // m_started tells Incomplete from NotFound when the input ends first.
    if (songDump && address.low == m_songNumber)
        m_started = true;

    // As on the link while the song is awaited.
    m_analyser.setRequestPending(true);
    const AnalysisResult result = m_analyser.analyse(bytes.data(), int(bytes.size()));
    if (result == kAnalysisSongData) {
        m_songData = m_analyser.songData();
        m_complete = true;
    }
}

SyxSongReader::Outcome SyxSongReader::read(QIODevice &device)
{
    QByteArray chunk(int(kReadChunk), Qt::Uninitialized);
    while (!m_complete) {
        if (Interruption::requested())
            return Outcome::Interrupted;
        const qint64 count = device.read(chunk.data(), kReadChunk);
        if (count < 0)
            return Outcome::ReadError;
        if (count == 0)
            break;
        feed(reinterpret_cast<const quint8 *>(chunk.constData()), int(count));
    }
    return outcome();
}

SyxSongReader::Outcome SyxSongReader::outcome() const
{
    if (m_complete)
        return m_songData.isEmpty() ? Outcome::NotFound : Outcome::Complete;
    return m_started ? Outcome::Incomplete : Outcome::NotFound;
}
