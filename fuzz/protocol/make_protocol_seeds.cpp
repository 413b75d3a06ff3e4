// Writes the seed corpora of the protocol fuzzers from real messages:
//   make_protocol_seeds fuzz/protocol/corpus

#include "protocol/InstrumentMessages.h"
#include "protocol/InstrumentProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace InstrumentMessages;

namespace {

// The stream fuzzer's framing: flags, song number, then packets of up to 63 bytes to parse.
QByteArray streamSeed(bool requestPending, bool firmwareExpected, quint8 songNumber, const QByteArray &stream)
{
    QByteArray seed;
    // Bit 0 sets request pending and bit 1 sets firmware version expected, as the stream fuzzer
    // reads its flags byte.
    seed.append(char((requestPending ? 1 : 0) | (firmwareExpected ? 2 : 0)));
    seed.append(char(songNumber));
    // Each control byte is the packet's size, at most 63 (0x3F), so bits 7..6 stay 00 and every
    // packet is parsed; e.g. 130 bytes become packets of 63, 63 and 4.
    for (int at = 0; at < stream.size(); at += 63) {
        const QByteArray packet = stream.mid(at, 63);
        seed.append(char(packet.size()));
        seed.append(packet);
    }
    return seed;
}

QByteArray ramp(int size, int start)
{
    // Bytes counting up from start, wrapped to 7 bits so they stay valid data bytes; e.g. ramp(3,
    // 126) gives 7E 7F 00.
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((start + i) & 0x7F);
    return bytes;
}

QByteArray performance(int blocks)
{
    // Header, name, blocks, footer; the dump for block i goes to 0x31+i, 0x60+i, 0x00.
    QByteArray bytes = bulkDump(kPerformanceHeaderAddress, {});
    bytes += bulkDump(kPerformanceNameAddress, QByteArray("Night Choir         ") + ramp(60, 3));
    for (int i = 0; i < blocks; ++i)
        bytes += bulkDump({quint8(0x31 + i), quint8(0x60 + i), 0x00}, ramp(92, 9 * i));
    bytes += bulkDump(kPerformanceFooterAddress, {});
    return bytes;
}

bool write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    // Creates the folder as needed; true only when the file opened and every byte was written.
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_protocol_seeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString stream = root + QStringLiteral("/fuzz_protocol_stream");
    const QString prepare = root + QStringLiteral("/fuzz_performance_prepare");

    QByteArray song;
    // i * 13 truncated to a byte passes through all 256 values within the first 256 steps, since
    // 13 is odd, so the song holds bytes with the top bit set too.
    for (int i = 0; i < 500; ++i)
        song.append(char(i * 13));
    QByteArray badChecksum = bulkDump({0x30, 0x01, 0x00}, ramp(30, 1));
    // Flips two low bits of the checksum, the byte before the closing F7, so the message stays
    // 7-bit and well framed but fails its checksum.
    badChecksum[badChecksum.size() - 2] = char(badChecksum[badChecksum.size() - 2] ^ 0x11);

    bool ok = true;
    ok &= write(stream, QStringLiteral("performance"), streamSeed(true, false, 0xFF, performance(3)));
    ok &= write(stream, QStringLiteral("performance-with-clocks"),
                streamSeed(true, false, 0xFF, performance(1).insert(40, char(0xF8)).insert(5, char(0xFE))));
    ok &= write(stream, QStringLiteral("firmware"),
                streamSeed(false, true, 0xFF,
                           bulkDump(kFirmwareVersionAddress, QByteArray::fromHex("01020304000103"))));
    ok &= write(stream, QStringLiteral("status"),
                streamSeed(false, false, 0xFF,
                           parameterChange(kStatusAddress, QByteArray(1, 0)) +
                               parameterChange(kStatusAddress, "\x01")));
    ok &= write(stream, QStringLiteral("song-list"),
                streamSeed(true, false, 0xFF, songDumps(kSongListAddress, song.left(120), 1000).join()));
    ok &= write(stream, QStringLiteral("song-data"),
                streamSeed(true, false, 3, songDumps(songDataAddress(3), song, 200).join()));
    ok &=
        write(stream, QStringLiteral("write-result"),
              streamSeed(true, false, 0xFF, bulkDump(kWriteResultAddress, QByteArray::fromHex("000f2500"))));
    ok &= write(stream, QStringLiteral("channel-and-errors"),
                streamSeed(true, false, 0xFF,
                           QByteArray::fromHex("903c403e40c005f2017ff7f0017df6") + badChecksum +
                               dumpRequest(kPerformanceHeaderAddress)));

    // The preparation fuzzer: version selector (0 = protocol 0, 1 = 1.2.0, 2 = 1.3.0), target address,
    // model selector (0 = ours), then the performance.
    const QByteArray target = QByteArray::fromHex("01250000");
    QByteArray values = performance(4);
    for (int block = 0; block < 4; ++block) {
        // Each dump adds 13 bytes to its data: the header takes 13, the name 93 (80 data) and each
        // block 105 (92 data), so block n starts at 106 + 105n.
        const int at = 13 + 93 + block * 105; // each 31 6x 00 block
        const int value = 6000 + 900 * block;
        // The value goes in as two 7-bit bytes, high first; e.g. 6000 gives 46 and 112.
        values[at + 80] = char(value >> 7);
        values[at + 81] = char(value & 0x7F);
        // The checksum covers the 96 bytes from offset 7 to 102 and is rewritten so each changed
        // block stays valid.
        values[at + 103] = char(checksum(reinterpret_cast<const quint8 *>(values.constData()) + at + 7, 96));
    }
    ok &= write(prepare, QStringLiteral("old-protocol"), target + values);
    // Selector 02 with the target address 10 05 and our model.
    ok &= write(prepare, QStringLiteral("current-protocol"), QByteArray::fromHex("02100500") + values);
    // Only header and footer, 13 bytes each: the 26-byte minimum the fuzzer expects of a prepared
    // performance.
    ok &= write(prepare, QStringLiteral("header-and-footer"),
                QByteArray::fromHex("00250000") + bulkDump(kPerformanceHeaderAddress, {}) +
                    bulkDump(kPerformanceFooterAddress, {}));
    // ok &= keeps writing the remaining seeds after a failure; any failed write makes the exit
    // status 1.
    return ok ? 0 : 1;
}
