#pragma once

#include <QtGlobal>

#include <vector>

// One message cut from the incoming MIDI byte stream.
struct MidiMessageRecord
{
    enum Kind { kComplete = 1, kStrayEndOfExclusive = 5 };

    // 0xF0 for system exclusive; 0 for a stray end of exclusive.
    quint8 status = 0;
    // System exclusive: the whole message, 0xF0 through 0xF7. Otherwise the data bytes after the status.
    std::vector<quint8> bytes;
    int kind = kComplete;
};
