/*
 * Builds a performance as a run of bulk dumps: an empty header, the space-padded name block,
 * blockCount - 1 generated data blocks and an empty footer, with every generated byte masked to 7
 * bits.
 */
#include "instrument/DemoPerformance.h"

#include "protocol/InstrumentMessages.h"

QByteArray buildPerformance(const QByteArray &name, int blockCount, int dataBytesPerBlock)
{
    using namespace InstrumentMessages;
    QByteArray out = bulkDump(kPerformanceHeaderAddress, QByteArray());

    QByteArray nameData = name.left(kPerformanceNameLength);
    nameData.append(QByteArray(kPerformanceNameLength - nameData.size(), ' '));
    for (int i = nameData.size(); i < dataBytesPerBlock; ++i)
        nameData.append(char((i * 5) & 0x7F));
    out += bulkDump(kPerformanceNameAddress, nameData);

    // The other blocks walk through the performance data area; values are arbitrary 7-bit bytes.
    for (int b = 1; b < blockCount; ++b) {
        // Block b lands at mid byte b % 128, the high byte stepping up every 128 blocks; with the
        // demo's 48 blocks, mid runs 1 to 47 under one high byte.
        const InstrumentAddress address{quint8(kPerformanceDataFirstHigh + (b / 128) % 0x30), quint8(b % 128),
                                        0};
        QByteArray data(dataBytesPerBlock, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char((b * 31 + i * 7) & 0x7F);
        out += bulkDump(address == kPerformanceNameAddress ? InstrumentAddress{0x30, 0x41, 0x01} : address,
                        data);
    }
    out += bulkDump(kPerformanceFooterAddress, QByteArray());
    return out;
}

QByteArray demoPerformance()
{
    return buildPerformance("Velvet Horizon", 48, 120);
}
