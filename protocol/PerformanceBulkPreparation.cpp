/*
 * Prepares a performance bulk in place. prepare() accepts the buffer only if it begins and ends
 * with a 13-byte boundary message, then points both boundaries at the target address with a fresh
 * checksum. It then walks every F0 to F7 message, sets the device number of each bulk dump and,
 * for data older than kRenumberedBelowVersion, rewrites values through the kShifts table.
 */
#include "protocol/PerformanceBulkPreparation.h"

#include "protocol/InstrumentMessages.h"
#include "protocol/InstrumentProtocol.h"

#include <algorithm>
#include <iterator>

namespace PerformanceBulkPreparation {

namespace {

// F0, manufacturer, status, two group bytes, byte count 00 04, model, three address bytes,
// checksum and F7.
constexpr int kBoundarySize = 13;

// Blocks holding renumbered values: byte count 96 at 31 6x 00, values at these offsets.
constexpr int kValueBlockByteCount = 96;
constexpr int kValueOffsets[] = {80, 83, 86, 89, 92, 95, 98, 101};

struct Shift
{
    int from;
    int delta;
};
// Each entry applies from its first value up to the next entry's; 10000 is the last value renumbered.
constexpr Shift kShifts[] = {{0, 0},      {6292, 48},  {6798, 54},  {6980, 128}, {7349, 145}, {7887, 149},
                             {8105, 205}, {8317, 229}, {8558, 231}, {8645, 236}, {8887, 238}, {9452, 239}};
constexpr int kLastRenumbered = 10000;

// Reads three bytes; the low nibble of the status byte is the device number, so any device number
// matches.
bool isBulkDump(const quint8 *m)
{
    return m[0] == 0xF0 && m[1] == kManufacturerId && (m[2] & 0xF0) == kBulkDumpStatus;
}

// Reads 13 bytes: the byte count must be 4, the high address byte must match, and the mid and low
// address bytes must be 7-bit.
bool isBoundary(const quint8 *m, quint8 modelId, quint8 addressHigh)
{
    return isBulkDump(m) && m[3] == kModelGroupId[0] && m[4] == kModelGroupId[1] && m[5] == 0x00 &&
           m[6] == 0x04 && m[7] == modelId && m[8] == addressHigh && m[9] < 0x80 && m[10] < 0x80 &&
           m[11] < 0x80 && m[12] == 0xF7;
}

// The checksum covers the model and address bytes m[7..10], so it must be recomputed once the
// address changes.
void retarget(quint8 *m, quint8 addressMid, quint8 addressLow)
{
    m[9] = addressMid;
    m[10] = addressLow;
    m[11] = InstrumentMessages::checksum(m + 7, 4);
}

void renumberMessage(quint8 *m, int length, quint8 modelId)
{
    // prepare() calls this after setDeviceNumber(), so the status byte tested here is already the
    // rewritten one.
    if (length < 11 || m[1] != kManufacturerId || m[2] != 0x00 || m[3] != kModelGroupId[0] ||
        m[4] != kModelGroupId[1])
        return;
    // The byte count is two 7-bit bytes, high byte first: 00 60 gives 96.
    const int byteCount = m[5] * 128 + m[6];
    if (byteCount != kValueBlockByteCount || m[7] != modelId || m[8] != 0x31 || (m[9] & 0xF0) != 0x60 ||
        m[10] != 0x00)
        return;

    // Only pairs inside the data area are values; the checksum and the closing 0xF7 never are,
    // even in a message cut shorter than its byte count says.
    const int lastDataOffset = std::min(length - 3, 7 + byteCount - 1);
    bool rewritten = false;
    for (const int offset : kValueOffsets) {
        if (offset + 1 > lastDataOffset)
            break;
        const quint8 high = m[offset];
        const quint8 low = m[offset + 1];
        // A pair with a high bit set is not two 7-bit bytes, so it is left as it is.
        if ((high | low) & 0x80)
            continue;
        const int value = high * 128 + low;
        if (value > kLastRenumbered)
            continue;
        const int renumbered = renumberedValue(value);
        m[offset] = quint8(renumbered >> 7);
        m[offset + 1] = quint8(renumbered & 0x7F);
        rewritten = true;
    }
    // The checksum is rewritten only when the length matches the byte count exactly, because only
    // then does m[7 + byteCount] hold the checksum.
    if (rewritten && length == byteCount + 9)
        m[7 + byteCount] = InstrumentMessages::checksum(m + 7, byteCount);
}

} // namespace

void setDeviceNumber(quint8 *message)
{
    message[2] = quint8(kBulkDumpStatus | kDeviceNumber);
}

int renumberedValue(int value)
{
    if (value < 0 || value > kLastRenumbered)
        return value;
    // Example: for 6300, the first entry above it is {6798, 54}, and the one before it, {6292,
    // 48}, gives 6348. The {0, 0} entry keeps std::prev in range for every value from 0.
    const Shift *shift = std::upper_bound(std::begin(kShifts), std::end(kShifts), value,
                                          [](int v, const Shift &s) { return v < s.from; });
    return value + std::prev(shift)->delta;
}

int prepare(quint8 *bytes, int length, quint8 modelId, quint32 dataProtocolVersion, quint8 addressMid,
            quint8 addressLow)
{
    // Both checks come before any write, so a rejected buffer stays unchanged.
    if ((addressMid | addressLow) & 0x80)
        return kBadTarget;
    // A header and a footer, each whole and apart.
    if (!bytes || length < 2 * kBoundarySize)
        return kNotAPerformance;
    quint8 *const header = bytes;
    quint8 *const footer = bytes + length - kBoundarySize;
    if (!isBoundary(header, modelId, kPerformanceHeaderAddress.high) ||
        !isBoundary(footer, modelId, kPerformanceFooterAddress.high))
        return kNotAPerformance;

    retarget(header, addressMid, addressLow);
    retarget(footer, addressMid, addressLow);

    const bool renumber = dataProtocolVersion < kRenumberedBelowVersion;
    int start = -1;
    // An F0 restarts the message even while one is open, and an F7 with no open F0 is ignored. The
    // header and footer are walked too and get the device number, which lies outside their
    // checksum.
    for (int i = 0; i < length; ++i) {
        if (bytes[i] == 0xF0) {
            start = i;
        } else if (bytes[i] == 0xF7 && start >= 0) {
            quint8 *const message = bytes + start;
            const int messageLength = i - start + 1;
            // The length check covers the three bytes that isBulkDump() reads.
            if (messageLength >= 3 && isBulkDump(message))
                setDeviceNumber(message);
            if (renumber)
                renumberMessage(message, messageLength, modelId);
            start = -1;
        }
    }
    return kPrepared;
}

} // namespace PerformanceBulkPreparation
