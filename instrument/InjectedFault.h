#pragma once

#include <QByteArray>
#include <QtGlobal>

// One fault the virtual instrument put on the link: what, when, and on which message. A fault
// that lasts (a delay, a slow spell) runs from startMs to endMs; the others have both equal.
// Times are milliseconds of the steady clock (InjectedFault::nowMs), so a caller can set them
// against its own.
struct InjectedFault
{
    enum Kind {
        LostReported, // an answer message lost, the loss reported as a raw MIDI overrun
        LostSilently, // an answer message lost without a trace
        Corrupted,    // a bulk dump sent with a wrong checksum
        Delayed,      // an answer message held back for less than a second
        DelayedLong,  // held back for more than a second
        Split,        // delivered in small packets of odd sizes
        Slowed,       // the link's rate dropped for a while
        RealTime,     // real-time bytes (0xF8, 0xFE) before and inside an answer message
        Busy,         // a status answer saying busy
        WriteRefused, // a performance acknowledged as not written
        WriteFailed,  // the port refused to take the program's bytes
        Unplugged,    // the instrument went away in the middle of a message
        Replugged,    // it came back
    };
    static constexpr int kKinds = Replugged + 1;

    Kind kind = LostReported;
    quint64 sequence = 0; // counts every fault the instrument injected
    qint64 startMs = 0;
    qint64 endMs = 0;
    // The message a loss or corruption struck, as it would have gone; empty for the others.
    QByteArray message;

    // A short name ("drop", "long-delay", ...), the same the instrument's settings use.
    static const char *name(Kind kind);
    static qint64 nowMs();
};
