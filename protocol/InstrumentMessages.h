#pragma once

#include "protocol/InstrumentProtocol.h"

#include <QByteArray>
#include <QByteArrayList>

// Builders for the instrument's system exclusive messages and the 7-bit packing of song payloads.
// The program and the virtual instrument both build their messages here.
namespace InstrumentMessages {

// Largest byte count a bulk dump can carry (14 bits), and thus its largest data area.
inline constexpr int kMaxByteCount = 0x3FFF;
inline constexpr int kMaxBulkData = kMaxByteCount - 4;
// Bytes of a bulk dump around its data: F0, maker, status, group (2), count (2), model, address (3),
// checksum, F7.
inline constexpr int kBulkDumpOverhead = 13;
// Song block header in front of the packed payload: block count and block index, 14 bits each.
inline constexpr int kSongBlockHeaderSize = 4;

// 10-byte requests, device number 0.
QByteArray dumpRequest(const InstrumentAddress &address);
QByteArray parameterRequest(const InstrumentAddress &address);

// A bulk dump of `data` (7-bit bytes) with byte count and checksum; empty when the data does not fit
// the 14-bit byte count.
QByteArray bulkDump(const InstrumentAddress &address, const QByteArray &data, quint8 deviceNumber = 0);

// A parameter change carrying `values`, as the instrument answers a parameter request.
QByteArray parameterChange(const InstrumentAddress &address, const QByteArray &values,
                           quint8 deviceNumber = 0);

// The checksum that makes `bytes` plus itself sum to 0 modulo 128.
quint8 checksum(const quint8 *bytes, int count);

// 7-bit packing: every group of up to 7 bytes is preceded by a byte holding their top bits
// (bit 6 for the first, down to bit 0 for the seventh).
QByteArray packSevenBit(const QByteArray &bytes);
int packedSize(int unpackedSize);
int unpackedSize(int packedSize);
QByteArray unpackSevenBit(const QByteArray &packed);
// Appends the decoded form of `size` packed bytes to `out`.
void appendUnpacked(const quint8 *packed, int size, QByteArray &out);

// The data area of one song block: block count, block index, then the packed payload.
QByteArray songBlock(int blockCount, int blockIndex, const QByteArray &payload);

// `song` cut into blocks of at most `bytesPerBlock` unpacked bytes and sent as bulk dumps at `address`
// (the song list, or a song's data). An empty song still yields one block with no payload; a song
// needing more than 16383 blocks yields none.
QByteArrayList songDumps(const InstrumentAddress &address, const QByteArray &song, int bytesPerBlock);

} // namespace InstrumentMessages
