#pragma once

#include "memapi/IMemAPI.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

class QIODevice;

// The library file container ("KORVEL-QBNK" 4.0.1) around the parameter records of one
// performance: a 64-byte header, a catalog, an entry block and a data block.
class LibraryFile
{
public:
    static constexpr const char *kSuffix = "QLB";

    // Reads the container from the device's start. False on any mismatch or short read.
    // True with *records empty when the file holds no entry (nothing to apply).
    static bool read(QIODevice &device, QByteArray *records);
    // Writes the container around records (at least one byte). False on a short write.
    static bool write(QIODevice &device, const QByteArray &records);
    // The values the records carry, by parameter id, without applying them: integers as int,
    // strings as QString (the performance bulk as Latin-1, the others as UTF-8).
    static QHash<ParamId, QVariant> decodeRecords(const QByteArray &records);
};
