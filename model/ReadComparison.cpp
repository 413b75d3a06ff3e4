/*
 * Compares two raw reads of a performance, each a run of bulk dump messages, and names the blocks
 * that differ by the three address bytes each message carries. Both reads are split at each
 * closing F7, and every message is keyed by its address in hex. firstDifference walks the two
 * lists by position, while differences matches them by address, so a block missing from one read
 * does not make later blocks count as different. differencesAfterSend prepares the sent bytes
 * before comparing them, and keptDifferentText turns the resulting list into one message.
 */
#include "model/ReadComparison.h"

#include "protocol/InstrumentProtocol.h"
#include "protocol/PerformanceBulkPreparation.h"

#include <QByteArrayList>
#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// A bulk dump's address lies at bytes 8 to 10.
constexpr int kAddressOffset = 8;

// The messages, each up to its closing F7 (what follows the last one counts as one more).
QByteArrayList messages(const QByteArray &bytes)
{
    QByteArrayList list;
    int start = 0;
    while (start < bytes.size()) {
        // Each piece keeps its F7. For "F0 .. F7 F0 .. F7 01 02" the result is three pieces, the
        // last one "01 02"; empty input gives an empty list.
        const int end = bytes.indexOf(char(0xF7), start);
        const int next = end < 0 ? bytes.size() : end + 1;
        list << bytes.mid(start, next - start);
        start = next;
    }
    return list;
}

QString address(const QByteArray &message)
{
    if (message.size() < kAddressOffset + 3)
        return QStringLiteral("??");
    QStringList bytes;
    for (int i = kAddressOffset; i < kAddressOffset + 3; ++i)
        bytes << QStringLiteral("%1").arg(quint8(message.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char(' '));
}

QSet<QString> addresses(const QByteArrayList &list)
{
    QSet<QString> set;
    for (const QByteArray &message : list)
        set.insert(address(message));
    return set;
}

} // namespace

QString ReadComparison::firstDifference(const QByteArray &first, const QByteArray &second)
{
    if (first == second)
        return QString();
    const QByteArrayList a = messages(first);
    const QByteArrayList b = messages(second);
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        // value(i) gives an empty array beyond a list's end, so the shorter read counts as lacking
        // the block there.
        const QByteArray one = a.value(i);
        const QByteArray other = b.value(i);
        if (one == other)
            continue;
        if (one.isEmpty())
            return address(other);
        if (other.isEmpty() || address(one) == address(other))
            return address(one);
        // Different blocks at one place: the one the other read lacks is the difference.
        return addresses(b).contains(address(one)) ? address(other) : address(one);
    }
    return QString();
}

QStringList ReadComparison::differences(const QByteArray &first, const QByteArray &second)
{
    QStringList differing;
    if (first == second)
        return differing;
    // By address: a block lost from one read shifts the others, which still match.
    QHash<QString, QByteArray> other;
    const QByteArrayList b = messages(second);
    for (const QByteArray &message : b)
        other.insert(address(message), message);
    QSet<QString> seen;
    for (const QByteArray &message : messages(first)) {
        const QString at = address(message);
        seen.insert(at);
        // An address absent from the second read gives an empty array, so it is listed as well.
        // contains keeps each address listed only once.
        if (other.value(at) != message && !differing.contains(at))
            differing << at;
    }
    for (const QByteArray &message : b) {
        const QString at = address(message);
        // Adds blocks that only the second read has, in that read's order.
        if (!seen.contains(at) && !differing.contains(at))
            differing << at;
    }
    return differing;
}

QStringList ReadComparison::differencesAfterSend(const QByteArray &sent, quint32 protocolVersion,
                                                 const QByteArray &kept)
{
    // Preparation writes into this copy, so the caller's sent bytes are left as they were.
    QByteArray expected = sent;
    PerformanceBulkPreparation::prepare(reinterpret_cast<quint8 *>(expected.data()), expected.size(),
                                        kModelId, protocolVersion, kPerformanceHeaderAddress.mid,
                                        kPerformanceHeaderAddress.low);
    return differences(expected, kept);
}

QString ReadComparison::keptDifferentText(const QStringList &differing)
{
    //: %1 the blocks' addresses: "31 05 00, 31 06 00"
    return tr("The instrument kept a different performance; blocks that differ: %1.")
        .arg(differing.join(QStringLiteral(", ")));
}
