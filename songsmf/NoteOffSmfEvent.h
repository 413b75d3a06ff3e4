/*
 * A Note Off channel message (kind 0x80) whose two data bytes are the key and the release
 * velocity.
 */
#pragma once

#include "songsmf/TwoByteSmfEvent.h"

namespace SongSmfConverter {

class NoteOffSmfEvent final : public TwoByteSmfEvent
{
public:
    NoteOffSmfEvent(quint8 key, quint8 releaseVelocity) : TwoByteSmfEvent(0x80, key, releaseVelocity) {}

    quint8 key() const { return firstData(); }
    quint8 releaseVelocity() const { return secondData(); }
};

} // namespace SongSmfConverter
