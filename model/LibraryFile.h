#pragma once

#include "memapi/IMemAPI.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

class QDataStream;
class QIODevice;

// The library file container ("KORVEL-QBNK" 4.0.1) around the parameter records of one
// performance: a 64-byte header, a catalog, an entry block and a data block.
class LibraryFile
{
public:
    static constexpr const char *kSuffix = "QLB";
    // Parameters whose flags carry this bit never travel in a library file.
    static constexpr qint32 kFlagMask = 0x400;
    // Bytes before the records; a file is kContainerSize + its records long.
    static constexpr int kContainerSize = 128;

    // Reads the container from the device's start. False on any mismatch or short read.
    // True with *records empty when the file holds no entry (nothing to apply).
    static bool read(QIODevice &device, QByteArray *records);
    // Writes the container around records (at least one byte). False on a short write.
    static bool write(QIODevice &device, const QByteArray &records);
    // The values the records carry, by parameter id, without applying them: integers as int,
    // strings as QString (the performance bulk as Latin-1, the others as UTF-8).
    static QHash<ParamId, QVariant> decodeRecords(const QByteArray &records);

    // Sets up a stream for parameter records: Qt 5.6 format, little-endian.
    static void prepareStream(QDataStream &stream);

    struct Record
    {
        ParamId id = 0;
        QByteArray payload;
    };
    // Reads the next record. False when the stream holds no complete record any more (at its
    // end, or a head or payload cut short, or a negative size); nothing of it is used then.
    static bool readRecord(QDataStream &stream, Record *record);
    // The text of a string record: the performance bulk byte for byte, other texts as UTF-8
    // up to the first zero byte.
    static QString recordText(ParamId id, const QByteArray &payload);
    static QByteArray textPayload(ParamId id, const QString &text);
};
