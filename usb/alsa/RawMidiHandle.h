#pragma once

#include <QtGlobal>

// An opened raw MIDI port: one descriptor for both directions, released on destruction.
class RawMidiHandle
{
public:
    virtual ~RawMidiHandle() = default;
    virtual int fd() const = 0;
    // Incoming bytes the port dropped since the last call because its buffer was full; the
    // kernel loses them silently otherwise.
    virtual quint64 takeLostBytes() { return 0; }
};
