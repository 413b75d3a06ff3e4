/*
 * Checks and writes a meta event's body: the type byte, the data length as a variable-length
 * quantity, then the data.
 */
#include "songsmf/MetaSmfEvent.h"

#include "songsmf/File.h"

namespace SongSmfConverter {

int MetaSmfEvent::validate() const
{
    return m_type < 0x80 ? 0 : -1;
}

int MetaSmfEvent::writeData(File &file) const
{
    if (!file.writeByte(m_type) || file.writeVariableLength(quint32(m_data.size())) != 0)
        return 1;
    return file.writeBytes(m_data.constData(), m_data.size()) ? 0 : 1;
}

} // namespace SongSmfConverter
