#include "model/LibraryFile.h"

// Placeholder until the library file lands: every read and write fails.
bool LibraryFile::read(QIODevice &, QByteArray *)
{
    return false;
}

bool LibraryFile::write(QIODevice &, const QByteArray &)
{
    return false;
}

QHash<ParamId, QVariant> LibraryFile::decodeRecords(const QByteArray &)
{
    return {};
}
