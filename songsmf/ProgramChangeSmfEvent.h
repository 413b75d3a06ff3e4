/*
 * A Program Change channel message (kind 0xC0) whose single data byte is the program.
 */
#pragma once

#include "songsmf/OneByteSmfEvent.h"

namespace SongSmfConverter {

class ProgramChangeSmfEvent final : public OneByteSmfEvent
{
public:
    explicit ProgramChangeSmfEvent(quint8 program) : OneByteSmfEvent(0xC0, program) {}

    quint8 program() const { return data(); }
};

} // namespace SongSmfConverter
