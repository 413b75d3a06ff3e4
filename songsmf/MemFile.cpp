/*
 * A read cursor over a borrowed block: read, readByte, skip and seek share one position and check
 * it against the block first. read copies whole elements and turns 2- and 4-byte ones from the
 * block's byte order into host order; readVariableLength is built on readByte.
 */
#include "songsmf/MemFile.h"

#include <QtEndian>
#include <cstring>

namespace SongSmfConverter {

MemFile::MemFile(const char *data, quint64 size, int byteOrder)
    : m_data(data), m_size(data ? size : 0), m_byteOrder(byteOrder)
{
}

MemFile::~MemFile() = default;

quint64 MemFile::read(void *destination, quint64 elementSize, quint64 count)
{
    if (elementSize == 0 || count == 0)
        return 0;
    // Only whole elements count: with 7 bytes left and elementSize 4, fitting is 1 and the last 3
    // bytes stay unread.
    const quint64 fitting = qMin(count, remaining() / elementSize);
    if (fitting == 0)
        return 0;
    const quint64 bytes = fitting * elementSize;
    std::memcpy(destination, m_data + m_position, bytes);
    m_position += bytes;

    // The conversion runs in place on the copied bytes; elements of any other size, such as 1-byte
    // tags, are left as they are.
    if (elementSize == 2 || elementSize == 4) {
        auto *out = static_cast<uchar *>(destination);
        for (quint64 i = 0; i < fitting; ++i, out += elementSize) {
            if (elementSize == 2) {
                const quint16 v =
                    m_byteOrder == 1 ? qFromLittleEndian<quint16>(out) : qFromBigEndian<quint16>(out);
                std::memcpy(out, &v, 2);
            } else {
                const quint32 v =
                    m_byteOrder == 1 ? qFromLittleEndian<quint32>(out) : qFromBigEndian<quint32>(out);
                std::memcpy(out, &v, 4);
            }
        }
    }
    return fitting;
}

int MemFile::seek(qint32 offset, int origin)
{
    qint64 base;
    if (origin == 0)
        base = 0;
    else if (origin == 1)
        base = qint64(m_position);
    else
        return -1;
    // The offset is signed, so origin 1 can move back; a target equal to size is accepted and puts
    // the cursor at the end.
    const qint64 target = base + offset;
    if (target < 0 || quint64(target) > m_size)
        return -1;
    m_position = quint64(target);
    return 0;
}

bool MemFile::skip(quint64 count)
{
    if (count > remaining())
        return false;
    m_position += count;
    return true;
}

bool MemFile::readVariableLength(quint32 *value)
{
    quint32 result = 0;
    quint8 byte;
    do {
        if (!readByte(&byte))
            return false;
        // Seven bits a byte, most significant first, while the top bit is set: 0x81 0x00 gives
        // 128.
        result = (result << 7) | (byte & 0x7F);
    } while (byte & 0x80);
    *value = result;
    return true;
}

} // namespace SongSmfConverter
