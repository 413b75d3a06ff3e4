/*
 * Gives each fault kind its short name and supplies the clock that fault times are read from.
 */
#include "instrument/InjectedFault.h"

#include <chrono>

const char *InjectedFault::name(Kind kind)
{
    switch (kind) {
    case LostReported:
        return "drop";
    case LostSilently:
        return "lose";
    case Corrupted:
        return "corrupt";
    case Delayed:
        return "delay";
    case DelayedLong:
        return "long-delay";
    case Split:
        return "split";
    case Slowed:
        return "slow";
    case RealTime:
        return "real-time";
    case Busy:
        return "busy";
    case WriteRefused:
        return "refuse-write";
    case WriteFailed:
        return "fail-write";
    case Unplugged:
        return "unplug";
    case Replugged:
        return "replug";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

qint64 InjectedFault::nowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when wall-clock time changes, so only differences between
    // these values carry meaning.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
