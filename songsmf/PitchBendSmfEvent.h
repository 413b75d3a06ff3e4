/*
 * A Pitch Bend channel message (kind 0xE0) that writes its two data bytes in the given order.
 */
#pragma once

#include "songsmf/TwoByteSmfEvent.h"

namespace SongSmfConverter {

class PitchBendSmfEvent final : public TwoByteSmfEvent
{
public:
    PitchBendSmfEvent(quint8 first, quint8 second) : TwoByteSmfEvent(0xE0, first, second) {}
};

} // namespace SongSmfConverter
