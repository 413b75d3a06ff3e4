#pragma once

#include <QtGlobal>

namespace SongSmfConverter {

// A read cursor over a memory block it does not own. Every read is bounded by the block, so
// no length taken from the data can move the cursor outside it.
class MemFile
{
public:
    // byteOrder 1: numbers in the block are little-endian; anything else: big-endian.
    MemFile(const char *data, quint64 size, int byteOrder = 0);
    virtual ~MemFile();

    // Reads whole elements of elementSize bytes (2 and 4 byte elements are converted to host
    // order) and returns how many were read; only the elements that fit are read.
    quint64 read(void *destination, quint64 elementSize, quint64 count);
    // origin 0: from the start, 1: from the current position. -1 when the target lies outside
    // 0..size or the origin is unknown; the position is then left as it was.
    int seek(qint32 offset, int origin);
    // Moves forward by count bytes; false (and no move) when fewer bytes remain.
    bool skip(quint64 count);
    bool atEnd() const { return m_position >= m_size; }
    const char *currentPointer() const { return m_data + m_position; }
    quint64 position() const { return m_position; }
    quint64 size() const { return m_size; }
    quint64 remaining() const { return m_position < m_size ? m_size - m_position : 0; }

    bool readByte(quint8 *value)
    {
        if (m_position >= m_size)
            return false;
        *value = static_cast<quint8>(m_data[m_position++]);
        return true;
    }
    // A variable-length quantity of any length; bits above 32 are shifted out.
    bool readVariableLength(quint32 *value);

private:
    const char *m_data;
    quint64 m_size;
    int m_byteOrder;
    quint64 m_position = 0;
};

} // namespace SongSmfConverter
