#pragma once

#include "songsmf/SmfEvent.h"

namespace SongSmfConverter {

// The channel messages with one data byte share their check and their output.
class OneByteSmfEvent : public SmfEvent
{
public:
    int validate() const override;
    int writeData(File &file) const override;

    quint8 data() const { return m_data; }

protected:
    OneByteSmfEvent(quint8 kind, quint8 data) : SmfEvent(kind), m_data(data) {}

private:
    quint8 m_data;
};

} // namespace SongSmfConverter
