#pragma once

#include "songsmf/SmfEvent.h"

namespace SongSmfConverter {

// The channel messages with two data bytes share their check and their output.
class TwoByteSmfEvent : public SmfEvent
{
public:
    int validate() const override;
    int writeData(File &file) const override;

    quint8 firstData() const { return m_first; }
    quint8 secondData() const { return m_second; }

protected:
    TwoByteSmfEvent(quint8 kind, quint8 first, quint8 second)
        : SmfEvent(kind), m_first(first), m_second(second)
    {
    }

private:
    quint8 m_first;
    quint8 m_second;
};

} // namespace SongSmfConverter
