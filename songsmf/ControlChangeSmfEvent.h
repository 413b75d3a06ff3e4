/*
 * Control change event: status 0xB0, with the controller number as the first data byte and its
 * value as the second.
 */
#pragma once

#include "songsmf/TwoByteSmfEvent.h"

namespace SongSmfConverter {

class ControlChangeSmfEvent final : public TwoByteSmfEvent
{
public:
    ControlChangeSmfEvent(quint8 controller, quint8 value) : TwoByteSmfEvent(0xB0, controller, value) {}

    quint8 controller() const { return firstData(); }
    quint8 value() const { return secondData(); }
};

} // namespace SongSmfConverter
