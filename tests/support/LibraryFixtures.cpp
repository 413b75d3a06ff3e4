/*
 * Assembles library file bytes in memory: each value becomes a little-endian record, the records
 * are concatenated and LibraryFile::write wraps them through an in-memory buffer. namedRecords
 * fixes the record order, and writeLibrary saves the wrapped result to disk. givePerformance
 * instead puts a built performance straight into a model's current strings.
 */
#include "tests/support/LibraryFixtures.h"

#include "instrument/DemoPerformance.h"
#include "model/LibraryFile.h"
#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace LibraryFixtures {

QByteArray littleEndian(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray record(qint32 id, const QByteArray &payload)
{
    // The header is id then payload size, both little-endian 32-bit, so record(5, "ab") gives
    // 05000000 02000000 followed by the two bytes.
    return littleEndian(id) + littleEndian(payload.size()) + payload;
}

QByteArray intRecord(qint32 id, qint32 value)
{
    return record(id, littleEndian(value));
}

QByteArray container(const QByteArray &records)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LibraryFile::write(buffer, records);
    return buffer.data();
}

QByteArray namedRecords(const QByteArray &name, qint32 format, qint32 protocol, const QByteArray &device,
                        const QByteArray &performance)
{
    return intRecord(kFileFormatVersion, format) + intRecord(kProtocolVersion, protocol) +
           record(kDeviceName, device) + record(kPerformanceName, name) +
           record(kPerformanceDataAcquisitionDate, "2024/05/01 10:00") +
           record(kPerformanceEditBufferData,
                  performance.isNull() ? buildPerformance(name, 2, 10) : performance);
}

bool writeLibrary(const QString &path, const QByteArray &name)
{
    const QByteArray bytes = container(namedRecords(name));
    QFile file(path);
    // A short write fails as well as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void givePerformance(ModelMemAPI *model, const QByteArray &name)
{
    const QByteArray bytes = buildPerformance(name, 2, 10);
    // Latin-1 maps each byte to one code unit, so the binary performance survives as a string.
    model->setStrCurrent(kPerformanceEditBufferData, QString::fromLatin1(bytes.constData(), bytes.size()));
    model->setStrCurrent(kPerformanceName, QString::fromLatin1(name));
    model->setStrCurrent(kPerformanceDataAcquisitionDate, QStringLiteral("2024/05/01 10:00"));
}

} // namespace LibraryFixtures
