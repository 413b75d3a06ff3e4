#pragma once

// An opened raw MIDI port: one descriptor for both directions, released on destruction.
class RawMidiHandle
{
public:
    virtual ~RawMidiHandle() = default;
    virtual int fd() const = 0;
};
