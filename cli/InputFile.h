#pragma once

#include "model/LibraryFile.h"
#include "model/LibraryProblem.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

// Opens a file the user named for reading, and only when it is a regular file of at most
// maxBytes: a FIFO, a device or a folder of that name is refused before anything is read
// (and without waiting for a FIFO's writer). The checks are made on the opened file, so a
// link or a rename cannot slip something else in between.
class InputFile
{
    Q_DECLARE_TR_FUNCTIONS(InputFile)

public:
    // False with *reason (lower case, no full stop: "no such file") when it cannot be used.
    static bool open(const QString &path, qint64 maxBytes, QFile *file, QString *reason);

    // Why the library file at path cannot be loaded: None when it can, and then its records
    // in *records where asked for.
    static LibraryProblem libraryProblem(const QString &path, QByteArray *records = nullptr);

    // The bound every reader of library files keeps.
    static constexpr qint64 kMaxLibraryBytes = LibraryFile::kMaxFileBytes;
};
