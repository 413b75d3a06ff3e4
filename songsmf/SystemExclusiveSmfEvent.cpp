/*
 * Checks and writes a System Exclusive body: data bytes below 0x80 ending in 0xF7, written as a
 * variable-length count that includes the 0xF7, then the bytes.
 */
#include "songsmf/SystemExclusiveSmfEvent.h"

#include "songsmf/File.h"

namespace SongSmfConverter {

int SystemExclusiveSmfEvent::validate() const
{
    const int size = m_data.size();
    if (size == 0 || quint8(m_data.at(size - 1)) != 0xF7)
        return -1;
    for (int i = 0; i < size - 1; ++i) {
        if (quint8(m_data.at(i)) >= 0x80)
            return -1;
    }
    return 0;
}

int SystemExclusiveSmfEvent::writeData(File &file) const
{
    if (m_data.isEmpty())
        return 2;
    if (file.writeVariableLength(quint32(m_data.size())) != 0)
        return 1;
    return file.writeBytes(m_data.constData(), m_data.size()) ? 0 : 1;
}

} // namespace SongSmfConverter
