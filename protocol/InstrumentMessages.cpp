/*
 * Builds the instrument's system exclusive messages and handles their 7-bit encoding. request lays
 * out the fixed 10-byte frame that dump and parameter requests use; parameterChange inserts values
 * into that frame. bulkDump adds a 14-bit byte count and a checksum. Song data is packed into
 * 7-bit form, split into numbered blocks, and each block is wrapped in a bulk dump. packedSize,
 * unpackedSize, packSevenBit and appendUnpacked are inverses of each other, and songDumps relies
 * on them to stay within kMaxBulkData.
 */
#include "protocol/InstrumentMessages.h"

namespace InstrumentMessages {

namespace {

QByteArray request(quint8 status, const InstrumentAddress &address)
{
    // The frame, in order: F0, manufacturer, status, two group bytes, model, three address bytes,
    // F7. Requests carry no device number.
    const char bytes[] = {char(0xF0),
                          char(kManufacturerId),
                          char(status),
                          char(kModelGroupId[0]),
                          char(kModelGroupId[1]),
                          char(kModelId),
                          char(address.high),
                          char(address.mid),
                          char(address.low),
                          char(0xF7)};
    return QByteArray(bytes, int(sizeof bytes));
}

const quint8 *bytesOf(const QByteArray &array)
{
    return reinterpret_cast<const quint8 *>(array.constData());
}

} // namespace

QByteArray dumpRequest(const InstrumentAddress &address)
{
    return request(kDumpRequestStatus, address);
}

QByteArray parameterRequest(const InstrumentAddress &address)
{
    return request(kParameterRequestStatus, address);
}

QByteArray bulkDump(const InstrumentAddress &address, const QByteArray &data, quint8 deviceNumber)
{
    // Data that is too long gives an empty array, not a partial message.
    if (data.size() > kMaxBulkData)
        return {};
    // The count covers the model byte, the three address bytes and the data. With 10 data bytes it
    // is 14, the count bytes are 00 0E, and the message is 23 bytes long: seven header bytes,
    // byteCount, then checksum and F7.
    const int byteCount = 4 + data.size();
    QByteArray message;
    message.reserve(byteCount + 9);
    message.append(char(0xF0));
    message.append(char(kManufacturerId));
    message.append(char(kBulkDumpStatus | (deviceNumber & 0x0F)));
    message.append(char(kModelGroupId[0]));
    message.append(char(kModelGroupId[1]));
    message.append(char(byteCount >> 7));
    message.append(char(byteCount & 0x7F));
    message.append(char(kModelId));
    message.append(char(address.high));
    message.append(char(address.mid));
    message.append(char(address.low));
    message.append(data);
    // The sum runs from the model byte at index 7 over byteCount bytes, through the end of the
    // data.
    message.append(char(checksum(bytesOf(message) + 7, byteCount)));
    message.append(char(0xF7));
    return message;
}

QByteArray parameterChange(const InstrumentAddress &address, const QByteArray &values, quint8 deviceNumber)
{
    QByteArray message = request(quint8(kParameterChangeStatus | (deviceNumber & 0x0F)), address);
    // Index 9 is the closing F7, so values go in just before it.
    message.insert(9, values);
    return message;
}

quint8 checksum(const quint8 *bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    // The result is the negated sum in 7 bits, so the summed bytes plus the checksum are 0 mod
    // 128. For example, a sum of 0x130 gives 0x50, and 0x30 + 0x50 = 0x80.
    return quint8((0u - sum) & 0x7F);
}

int packedSize(int unpackedSize)
{
    // One prefix byte is added per group of up to seven bytes: 10 bytes pack into 12.
    return unpackedSize + (unpackedSize + 6) / 7;
}

int unpackedSize(int packedSize)
{
    // This inverts packedSize for whole groups: 12 gives 10, and 8 gives 7.
    return packedSize - (packedSize + 7) / 8;
}

QByteArray packSevenBit(const QByteArray &bytes)
{
    QByteArray packed;
    packed.reserve(packedSize(bytes.size()));
    const quint8 *in = bytesOf(bytes);
    for (int start = 0; start < bytes.size(); start += 7) {
        const int n = qMin(7, bytes.size() - start);
        quint8 prefix = 0;
        for (int k = 0; k < n; ++k)
            prefix |= quint8((in[start + k] >> 7) << (6 - k));
        packed.append(char(prefix));
        for (int k = 0; k < n; ++k)
            packed.append(char(in[start + k] & 0x7F));
    }
    return packed;
}

void appendUnpacked(const quint8 *packed, int size, QByteArray &out)
{
    if (size <= 0)
        return;
    int at = out.size();
    // out is sized once, and at writes on from its old end, so earlier contents stay in place.
    out.resize(at + unpackedSize(size));
    char *dst = out.data();
    for (int start = 0; start < size; start += 8) {
        const unsigned prefix = packed[start];
        const int end = qMin(start + 8, size);
        for (int j = 1; start + j < end; ++j)
            dst[at++] = char(((prefix << j) & 0x80) | packed[start + j]);
    }
}

QByteArray unpackSevenBit(const QByteArray &packed)
{
    QByteArray out;
    appendUnpacked(bytesOf(packed), packed.size(), out);
    return out;
}

QByteArray songBlock(int blockCount, int blockIndex, const QByteArray &payload)
{
    QByteArray data;
    const QByteArray packed = packSevenBit(payload);
    data.reserve(kSongBlockHeaderSize + packed.size());
    // Count and index each go out as two 7-bit bytes, high byte first.
    data.append(char((blockCount >> 7) & 0x7F));
    data.append(char(blockCount & 0x7F));
    data.append(char((blockIndex >> 7) & 0x7F));
    data.append(char(blockIndex & 0x7F));
    data.append(packed);
    return data;
}

QByteArrayList songDumps(const InstrumentAddress &address, const QByteArray &song, int bytesPerBlock)
{
    // Keep every block within the 14-bit byte count.
    const int maxPerBlock = unpackedSize(kMaxBulkData - kSongBlockHeaderSize);
    bytesPerBlock = qBound(1, bytesPerBlock, maxPerBlock);
    // An empty song still yields one block with an empty payload. A 1000-byte song at 300 bytes
    // per block gives 4 blocks: 300, 300, 300 and 100 bytes.
    const int blockCount = qMax(1, (song.size() + bytesPerBlock - 1) / bytesPerBlock);
    QByteArrayList dumps;
    // A count above kMaxByteCount gives no dumps at all.
    if (blockCount > kMaxByteCount)
        return dumps;
    dumps.reserve(blockCount);
    for (int index = 0; index < blockCount; ++index)
        dumps << bulkDump(address,
                          songBlock(blockCount, index, song.mid(index * bytesPerBlock, bytesPerBlock)));
    return dumps;
}

} // namespace InstrumentMessages
