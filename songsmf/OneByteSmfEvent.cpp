/*
 * The shared body of one-data-byte channel messages: valid only below 0x80, written as that single
 * byte.
 */
#include "songsmf/OneByteSmfEvent.h"

#include "songsmf/File.h"

namespace SongSmfConverter {

int OneByteSmfEvent::validate() const
{
    return m_data < 0x80 ? 0 : -1;
}

int OneByteSmfEvent::writeData(File &file) const
{
    return file.writeByte(m_data) ? 0 : 1;
}

} // namespace SongSmfConverter
