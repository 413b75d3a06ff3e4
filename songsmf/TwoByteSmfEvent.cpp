/*
 * Checks that both data bytes are below 0x80 (else -1) and writes them in order, 0 on success and
 * 1 on a failed write.
 */
#include "songsmf/TwoByteSmfEvent.h"

#include "songsmf/File.h"

namespace SongSmfConverter {

int TwoByteSmfEvent::validate() const
{
    return m_first < 0x80 && m_second < 0x80 ? 0 : -1;
}

int TwoByteSmfEvent::writeData(File &file) const
{
    return file.writeByte(m_first) && file.writeByte(m_second) ? 0 : 1;
}

} // namespace SongSmfConverter
