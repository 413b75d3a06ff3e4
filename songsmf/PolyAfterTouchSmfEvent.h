/*
 * A polyphonic aftertouch channel message (kind 0xA0) whose two data bytes are the key and the
 * pressure.
 */
#pragma once

#include "songsmf/TwoByteSmfEvent.h"

namespace SongSmfConverter {

class PolyAfterTouchSmfEvent final : public TwoByteSmfEvent
{
public:
    PolyAfterTouchSmfEvent(quint8 key, quint8 pressure) : TwoByteSmfEvent(0xA0, key, pressure) {}

    quint8 key() const { return firstData(); }
    quint8 pressure() const { return secondData(); }
};

} // namespace SongSmfConverter
