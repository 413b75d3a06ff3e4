#pragma once

#include "instrument/InjectedFault.h"

#include <QVector>
#include <array>
#include <deque>
#include <mutex>

// What the virtual instrument did to the link, oldest first: written by its threads, read by
// whoever checks the program against it (a soak, a demo). Holds the newest kCapacity entries,
// so an instrument left running for days keeps its memory; the counts cover everything.
class FaultLog
{
public:
    static constexpr int kCapacity = 1024;

    // Logs a fault that starts now and lasts durationMs.
    void record(InjectedFault::Kind kind, qint64 durationMs = 0, const QByteArray &message = QByteArray());

    // The entries numbered `first` and later that are still held.
    QVector<InjectedFault> since(quint64 first) const;
    // The number the next entry gets.
    quint64 nextSequence() const;
    // How many faults of each kind were logged in all.
    std::array<quint64, InjectedFault::kKinds> counts() const;

private:
    mutable std::mutex m_lock;
    std::deque<InjectedFault> m_entries;
    quint64 m_next = 0;
    std::array<quint64, InjectedFault::kKinds> m_counts{};
};
