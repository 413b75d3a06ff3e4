/*
 * Channel after-touch event: status 0xD0, with the pressure as its single data byte, read back
 * through data().
 */
#pragma once

#include "songsmf/OneByteSmfEvent.h"

namespace SongSmfConverter {

class ChannelAfterTouchSmfEvent final : public OneByteSmfEvent
{
public:
    explicit ChannelAfterTouchSmfEvent(quint8 pressure) : OneByteSmfEvent(0xD0, pressure) {}

    quint8 pressure() const { return data(); }
};

} // namespace SongSmfConverter
