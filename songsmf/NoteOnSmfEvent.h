/*
 * A Note On channel message (kind 0x90) whose two data bytes are the key and the velocity.
 */
#pragma once

#include "songsmf/TwoByteSmfEvent.h"

namespace SongSmfConverter {

class NoteOnSmfEvent final : public TwoByteSmfEvent
{
public:
    NoteOnSmfEvent(quint8 key, quint8 velocity) : TwoByteSmfEvent(0x90, key, velocity) {}

    quint8 key() const { return firstData(); }
    quint8 velocity() const { return secondData(); }
};

} // namespace SongSmfConverter
