/*
 * Keeps the fault history under one mutex. record() numbers and stamps each entry and keeps only
 * the newest kCapacity, while the per-kind counts keep growing; the readers return copies.
 */
#include "instrument/FaultLog.h"

void FaultLog::record(InjectedFault::Kind kind, qint64 durationMs, const QByteArray &message)
{
    InjectedFault fault;
    fault.kind = kind;
    fault.startMs = InjectedFault::nowMs();
    // A negative duration is taken as 0, so endMs is never before startMs.
    fault.endMs = fault.startMs + qMax<qint64>(0, durationMs);
    // A deep copy: the entry is read on other threads.
    fault.message = QByteArray(message.constData(), message.size());
    std::lock_guard<std::mutex> guard(m_lock);
    // Numbering under the lock keeps sequence order equal to the order the entries sit in the
    // deque.
    fault.sequence = m_next++;
    ++m_counts[std::size_t(kind)];
    m_entries.push_back(std::move(fault));
    if (m_entries.size() > std::size_t(kCapacity))
        m_entries.pop_front();
}

QVector<InjectedFault> FaultLog::since(quint64 first) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    QVector<InjectedFault> out;
    for (const InjectedFault &fault : m_entries) {
        if (fault.sequence >= first) {
            out.append(fault);
            // Copies for the reader's thread, sharing no data with the log's.
            out.last().message = QByteArray(fault.message.constData(), fault.message.size());
        }
    }
    return out;
}

quint64 FaultLog::nextSequence() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_next;
}

std::array<quint64, InjectedFault::kKinds> FaultLog::counts() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_counts;
}
