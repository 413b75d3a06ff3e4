#pragma once

#include "songsmf/SmfEvent.h"

#include <QByteArray>

namespace SongSmfConverter {

// A System Exclusive event; its data follow the 0xF0 and end with the closing 0xF7.
class SystemExclusiveSmfEvent final : public SmfEvent
{
public:
    SystemExclusiveSmfEvent(const char *data, int size) : SmfEvent(0xF0), m_data(data, size) {}
    explicit SystemExclusiveSmfEvent(const QByteArray &data) : SmfEvent(0xF0), m_data(data) {}

    int validate() const override;
    int writeData(File &file) const override;

    const QByteArray &data() const { return m_data; }

private:
    QByteArray m_data;
};

} // namespace SongSmfConverter
