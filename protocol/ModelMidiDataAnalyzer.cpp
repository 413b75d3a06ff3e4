#include "protocol/ModelMidiDataAnalyzer.h"

#include "protocol/InstrumentMessages.h"
#include "protocol/PerformanceBulkPreparation.h"

#include <QDateTime>

namespace {

// Bulk dump layout: address at 8..10, data from 11 up to the checksum.
constexpr int kAddressOffset = 8;
constexpr int kDataOffset = 11;
// Parameter change layout: address at 6..8, value bytes from 9 up to the 0xF7.
constexpr int kParameterAddressOffset = 6;
constexpr int kParameterValueOffset = 9;

// Marks a message that passed validation and goes on to be analysed.
constexpr int kValid = 0;

InstrumentAddress addressAt(const quint8 *bytes)
{
    return {bytes[0], bytes[1], bytes[2]};
}

int validate(const quint8 *m, int length)
{
    if (!m || length < 5 || m[0] != 0xF0 || m[1] != kManufacturerId || m[3] != kModelGroupId[0] ||
        m[4] != kModelGroupId[1])
        return kAnalysisIgnored;

    switch (m[2] >> 4) {
    case kBulkDumpStatus >> 4: {
        if (length < InstrumentMessages::kBulkDumpOverhead)
            return kAnalysisFormatError;
        unsigned sum = 0;
        unsigned highBits = 0;
        for (int i = 7; i <= length - 3; ++i) {
            sum += m[i];
            highBits |= m[i];
        }
        if (highBits & 0x80)
            return kAnalysisFormatError;
        if (((sum + m[length - 2]) & 0x7F) != 0)
            return kAnalysisChecksumError;
        const int byteCount = m[5] * 128 + m[6];
        if (m[7] != kModelId || length != byteCount + 9 || m[length - 1] != 0xF7)
            return kAnalysisFormatError;
        return kValid;
    }
    case kParameterChangeStatus >> 4:
        if (length < 10 || m[5] != kModelId || m[length - 1] != 0xF7)
            return kAnalysisFormatError;
        return kValid;
    default:
        return kValid;
    }
}

} // namespace

AnalysisResult ModelMidiDataAnalyzer::analyse(const quint8 *message, int length)
{
    const int validation = validate(message, length);
    if (validation != kValid)
        return AnalysisResult(validation);

    switch (message[2] >> 4) {
    case kBulkDumpStatus >> 4:
        return analyseBulkDump(message, length);
    case kParameterChangeStatus >> 4:
        if (addressAt(message + kParameterAddressOffset) != kStatusAddress)
            return kAnalysisIgnored;
        // A status answer must carry its value byte; the closing 0xF7 is not one.
        if (length < kParameterValueOffset + 2)
            return kAnalysisFormatError;
        m_result = int(message[kParameterValueOffset]);
        return kAnalysisStatus;
    default:
        return kAnalysisIgnored;
    }
}

bool ModelMidiDataAnalyzer::isSendablePerformance(const quint8 *bytes, int length)
{
    if (!bytes || length <= 0 || length > kMaxPerformanceBytes)
        return false;
    bool footerSeen = false;
    for (int offset = 0; offset < length;) {
        const quint8 *const m = bytes + offset;
        const int left = length - offset;
        if (footerSeen || left < InstrumentMessages::kBulkDumpOverhead || m[0] != 0xF0 ||
            ((m[5] | m[6]) & 0x80))
            return false;
        const int size = m[5] * 128 + m[6] + 9;
        // The checksum must be a data byte too: the instrument would read 0x80 and up as a status.
        if (size > left || validate(m, size) != kValid || (m[2] >> 4) != (kBulkDumpStatus >> 4) ||
            (m[size - 2] & 0x80))
            return false;
        const quint8 high = m[kAddressOffset];
        if (offset == 0) {
            if (high != kPerformanceHeaderAddress.high)
                return false;
        } else if (high == kPerformanceFooterAddress.high) {
            footerSeen = true;
        } else if (high < kPerformanceDataFirstHigh || high > kPerformanceDataLastHigh) {
            return false;
        }
        offset += size;
    }
    return footerSeen;
}

void ModelMidiDataAnalyzer::reset()
{
    m_performanceInProgress = false;
    m_songDataInProgress = false;
    m_songListInProgress = false;
    m_requestedSongNumber = kNoSong;
}

AnalysisResult ModelMidiDataAnalyzer::analyseBulkDump(const quint8 *message, int length)
{
    const InstrumentAddress address = addressAt(message + kAddressOffset);
    const quint8 *const data = message + kDataOffset;
    const int dataLength = length - InstrumentMessages::kBulkDumpOverhead;

    // Polled without an awaited-answer entry, so it comes before the pending gate.
    if (address == kFirmwareVersionAddress && m_firmwareVersionExpected) {
        if (dataLength < kFirmwareVersionLength)
            return kAnalysisFormatError;
        quint64 value = 0;
        for (int i = 0; i < kFirmwareVersionLength; ++i)
            value |= quint64(data[i]) << (56 - 8 * i);
        m_result = QVariant::fromValue<quint64>(value);
        return kAnalysisFirmwareVersion;
    }
    if (!m_requestPending)
        return kAnalysisIgnored;

    if (address == kSongListAddress)
        return analyseSongListBlock(data, dataLength);
    if (address == songDataAddress(m_requestedSongNumber)) {
        const AnalysisResult answer = analyseSongBlock(data, dataLength);
        // The song's bulk dumps as they came, for a copy that loses nothing.
        if (answer == kAnalysisSongDataBlock || answer == kAnalysisSongData) {
            if (dataLength >= 4 && data[2] == 0 && data[3] == 0)
                m_songBulk.clear();
            m_songBulk.append(reinterpret_cast<const char *>(message), length);
        }
        return answer;
    }

    if (address == kWriteResultAddress) {
        if (dataLength < 4)
            return kAnalysisFormatError;
        const bool written = data[0] == 0 && addressAt(data + 1) == kPerformanceFooterAddress;
        return written ? kAnalysisWriteAcknowledge : kAnalysisFormatError;
    }
    if (address == kPerformanceHeaderAddress) {
        // Keep the room of the last performance: the next is likely as large, and growing
        // into memory already touched spares a copy and a page fault per page.
        m_performanceBytes.reserve(m_performanceBytes.capacity());
        m_performanceBytes.resize(0);
        m_performanceAddresses.clear();
        m_performanceInProgress = true;
        appendToPerformance(message, length);
        return kAnalysisPerformanceHeader;
    }
    if (address != kPerformanceFooterAddress) {
        if (!m_performanceInProgress || address.high < kPerformanceDataFirstHigh ||
            address.high > kPerformanceDataLastHigh)
            return kAnalysisIgnored;
        const bool nameBlock = address == kPerformanceNameAddress;
        if (nameBlock && dataLength < kPerformanceNameLength)
            return kAnalysisFormatError;
        // The protocol carries no block count: a block that comes twice is the only sign of a
        // stream that lost or repeated part of itself.
        const quint32 key = quint32(address.high) << 16 | quint32(address.mid) << 8 | address.low;
        if (m_performanceAddresses.contains(key)) {
            m_performanceInProgress = false;
            return kAnalysisIncompleteTransfer;
        }
        m_performanceAddresses.insert(key);
        if (!appendToPerformance(message, length))
            return kAnalysisFormatError;
        if (nameBlock)
            m_performanceName =
                QString::fromLatin1(reinterpret_cast<const char *>(data), kPerformanceNameLength);
        return kAnalysisPerformanceBlock;
    }
    if (!m_performanceInProgress)
        return kAnalysisIgnored;
    const quint32 nameKey = quint32(kPerformanceNameAddress.high) << 16 |
                            quint32(kPerformanceNameAddress.mid) << 8 | kPerformanceNameAddress.low;
    if (!m_performanceAddresses.contains(nameKey)) {
        m_performanceInProgress = false;
        return kAnalysisIncompleteTransfer;
    }
    if (!appendToPerformance(message, length))
        return kAnalysisFormatError;
    m_acquisitionDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    m_performanceInProgress = false;
    return kAnalysisPerformanceFooter;
}

namespace {

// Where a numbered block stands in its sequence, a song list's or a song's: block 0 starts the
// sequence afresh, emptying its buffer; any block but the next one ends it, as a lost or
// repeated block would leave a corrupt list or song behind. False with *answer set for a block
// that is not taken.
bool placeBlock(int blockIndex, bool *inProgress, int *next, QByteArray *buffer, AnalysisResult *answer)
{
    if (blockIndex == 0) {
        *inProgress = true;
        buffer->clear();
        *next = 0;
    }
    if (!*inProgress) {
        *answer = kAnalysisIgnored;
        return false;
    }
    if (blockIndex != *next) {
        *inProgress = false;
        *answer = kAnalysisIncompleteTransfer;
        return false;
    }
    ++*next;
    return true;
}

} // namespace

AnalysisResult ModelMidiDataAnalyzer::analyseSongListBlock(const quint8 *data, int dataLength)
{
    // A long list comes in several blocks, counted and numbered as a song's are.
    if (dataLength < InstrumentMessages::kSongBlockHeaderSize)
        return kAnalysisFormatError;
    const int blockCount = data[0] * 128 + data[1];
    const int blockIndex = data[2] * 128 + data[3];
    AnalysisResult answer = kAnalysisIgnored;
    if (!placeBlock(blockIndex, &m_songListInProgress, &m_nextSongListBlock, &m_songListData, &answer))
        return answer;
    InstrumentMessages::appendUnpacked(data + InstrumentMessages::kSongBlockHeaderSize,
                                       dataLength - InstrumentMessages::kSongBlockHeaderSize, m_songListData);
    if (blockIndex + 1 < blockCount)
        return kAnalysisSongListBlock;
    m_songListInProgress = false;
    return kAnalysisSongList;
}

AnalysisResult ModelMidiDataAnalyzer::analyseSongBlock(const quint8 *data, int dataLength)
{
    if (dataLength < InstrumentMessages::kSongBlockHeaderSize)
        return kAnalysisFormatError;
    const int blockCount = data[0] * 128 + data[1];
    const int blockIndex = data[2] * 128 + data[3];
    AnalysisResult answer = kAnalysisIgnored;
    if (!placeBlock(blockIndex, &m_songDataInProgress, &m_nextSongBlock, &m_songData, &answer))
        return answer;
    if (blockCount != 0) {
        InstrumentMessages::appendUnpacked(data + InstrumentMessages::kSongBlockHeaderSize,
                                           dataLength - InstrumentMessages::kSongBlockHeaderSize, m_songData);
        if (blockIndex + 1 < blockCount)
            return kAnalysisSongDataBlock;
        if (m_songData.isEmpty()) {
            m_songDataInProgress = false;
            return kAnalysisFormatError;
        }
        m_result = int(m_requestedSongNumber);
        m_requestedSongNumber = kNoSong;
    }
    m_songDataInProgress = false;
    return kAnalysisSongData;
}

bool ModelMidiDataAnalyzer::appendToPerformance(const quint8 *message, int length)
{
    // A performance that keeps growing is not one the instrument holds.
    if (m_performanceBytes.size() + qint64(length) > kMaxPerformanceBytes) {
        m_performanceInProgress = false;
        return false;
    }
    // Appending grows the buffer geometrically, so the cost per message stays flat however much
    // of the performance has arrived.
    const int start = m_performanceBytes.size();
    m_performanceBytes.append(reinterpret_cast<const char *>(message), length);
    PerformanceBulkPreparation::setDeviceNumber(reinterpret_cast<quint8 *>(m_performanceBytes.data()) +
                                                start);
    return true;
}
