#pragma once

#include "songsmf/SmfEvent.h"

#include <QByteArray>

namespace SongSmfConverter {

// A meta event: its type and its data, written as 0xFF, type, length, data.
class MetaSmfEvent final : public SmfEvent
{
public:
    static constexpr quint8 kTrackName = 0x03;
    static constexpr quint8 kEndOfTrack = 0x2F;

    explicit MetaSmfEvent(quint8 type) : SmfEvent(0xFF), m_type(type) {}
    MetaSmfEvent(quint8 type, const char *data, int size) : SmfEvent(0xFF), m_type(type), m_data(data, size)
    {
    }

    int validate() const override;
    int writeData(File &file) const override;

    quint8 type() const { return m_type; }
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }

private:
    quint8 m_type;
    QByteArray m_data;
};

} // namespace SongSmfConverter
