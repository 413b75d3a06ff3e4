#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Two reads of one performance compared bulk dump by bulk dump. The protocol gives no count of a
// performance's blocks, so a block lost without a trace shows only as a difference between two
// reads.
class ReadComparison
{
    Q_DECLARE_TR_FUNCTIONS(ReadComparison)

public:
    // The address ("31 05 00") of the first block in which the reads differ: one that a read
    // lacks where the other has it, or one whose bytes differ. Empty when the reads are the same.
    static QString firstDifference(const QByteArray &first, const QByteArray &second);
    // Every block in which the reads differ, by address in the order of the first read, then
    // those only the second has. Empty when the reads are the same.
    static QStringList differences(const QByteArray &first, const QByteArray &second);
    // The blocks in which what the instrument kept differs from a performance sent to it: the
    // sent one compared as it went out, aimed at the current performance with the program's
    // device number and renumbered from its protocol version.
    static QStringList differencesAfterSend(const QByteArray &sent, quint32 protocolVersion,
                                            const QByteArray &kept);
    // What is told when those blocks are not empty.
    static QString keptDifferentText(const QStringList &differing);
};
