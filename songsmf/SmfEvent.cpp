/*
 * Writes any event as a status byte followed by the subclass's writeData.
 */
#include "songsmf/SmfEvent.h"

#include "songsmf/File.h"

namespace SongSmfConverter {

SmfEvent::~SmfEvent() = default;

int SmfEvent::write(quint8 channel, File &file) const
{
    if (channel > 15 || validate() != 0)
        return 2;
    // Kind 0x90 on channel 3 gives status 0x93; 0xF0 and 0xFF are written unchanged.
    const quint8 status = m_kind >= 0xF0 ? m_kind : quint8((m_kind & 0xF0) | channel);
    if (!file.writeByte(status))
        return 1;
    return writeData(file);
}

} // namespace SongSmfConverter
