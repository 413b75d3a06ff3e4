#pragma once

#include "instrument/InjectedFault.h"

#include <QByteArray>
#include <QVector>
#include <random>

// A seeded schedule of link faults for the virtual instrument: one seed gives one sequence of
// decisions. The answers of a transfer, the link's own answers (status and firmware, which
// come whenever the program polls) and the program's writes draw from streams of their own, so
// a transfer meets the same faults however the polls fall between its messages.
class ChaosSchedule
{
public:
    static constexpr double kDefaultRate = 0.05;

    // rate: the share of answer messages that get a fault, 0 to 1.
    ChaosSchedule(quint32 seed, double rate);

    enum class Stream { Transfer, Link };

    // What happens to one answer message.
    struct Fault
    {
        bool injected = false;
        InjectedFault::Kind kind = InjectedFault::LostReported;
        int delayMs = 0;         // Delayed, DelayedLong; Slowed: how long the spell lasts
        qint64 rate = 0;         // Slowed: bytes per second during the spell
        QVector<int> packets;    // Split: packet sizes in order, covering at least the message
        QByteArray realTime;     // RealTime: the bytes to insert...
        QVector<int> realTimeAt; // ...and where, as offsets into the message (0: before it)
        int unplugAfter = 0;     // Unplugged: the bytes of the message that still go
        int replugAfterMs = 0;   // Unplugged: how long the instrument stays away
    };

    // Decides for one answer message of `size` bytes; bulkDump and status say which faults
    // suit it (only a bulk dump has a checksum, only a status answer says busy).
    Fault nextAnswer(Stream stream, int size, bool bulkDump, bool status);
    // Whether the performance just taken is refused.
    bool refusesWrite();
    // Whether the program's next write other than a poll fails.
    bool failsWrite();

    // The bounds of the delays, against the program's one-second watchdog.
    static constexpr int kShortDelayMinMs = 20;
    static constexpr int kShortDelayMaxMs = 300;
    static constexpr int kLongDelayMinMs = 1200;
    static constexpr int kLongDelayMaxMs = 2000;
    // The slowest a slow spell makes the link: a block of a few hundred bytes still takes
    // a fraction of a second.
    static constexpr qint64 kSlowestRate = 3000;

private:
    int between(std::mt19937 &generator, int low, int high);
    bool chance(std::mt19937 &generator, double probability);

    double m_rate;
    std::mt19937 m_transfer;
    std::mt19937 m_link;
    std::mt19937 m_writes;
};
