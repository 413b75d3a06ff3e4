#pragma once

#include <QCoreApplication>
#include <QString>

// Copies of exported song files, put where the user wants them. A copy is written beside its
// name and takes the name only once it is whole, so one that fails leaves what was there as it
// was; it goes only onto a regular file or a free name, never onto a folder or a FIFO.
class SongFileCopy
{
    Q_DECLARE_TR_FUNCTIONS(SongFileCopy)

public:
    // Replaces target (or the file a link there leads to) with source's bytes, or makes it.
    bool saveAs(const QString &source, const QString &target);
    // Puts a copy into folder as baseName.mid, else as the first free baseName_N.mid; it never
    // takes the place of anything there. The copy's path, or empty.
    QString saveInto(const QString &source, const QString &folder, const QString &baseName);
    // Why folder cannot take copies, in a sentence; empty when it can.
    static QString folderProblem(const QString &folder);
    // Why the latest copy failed, in a sentence.
    const QString &errorString() const { return m_error; }

private:
    struct Source
    {
        QByteArray bytes;
        quint64 device = 0;
        quint64 inode = 0;
    };
    bool readSource(const QString &path, Source *source);
    bool fail(const QString &error);
    QString writeFailure(const QString &path, const QString &reason);

    QString m_error;
};
