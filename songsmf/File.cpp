/*
 * Gathers bytes in a 64 KiB array and hands them to a QFile or QBuffer only on flush.
 * m_devicePosition holds the device offset of the buffer's first byte, so position() needs no call
 * to the device. Lengths are filled in later by seeking back: beginTrack() writes a zero length
 * and returns where the data starts, endTrack() patches that length, and writeTrackCount() patches
 * the header's track count.
 */
#include "songsmf/File.h"

#include <QBuffer>
#include <QFile>

namespace SongSmfConverter {

File::File(int byteOrder) : m_byteOrder(byteOrder), m_buffer(new char[kBufferSize]) {}

File::~File()
{
    close();
}

bool File::open(const QString &path)
{
    // close() comes first, so the previous device's buffered bytes are written before that device
    // is replaced.
    close();
    auto file = std::make_unique<QFile>(path);
    // Our own buffer does the buffering; Qt's would only copy the bytes once more.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    m_device = std::move(file);
    m_failed = false;
    m_devicePosition = 0;
    return true;
}

bool File::openBuffer(QByteArray *target)
{
    close();
    auto buffer = std::make_unique<QBuffer>(target);
    if (!buffer->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_device = std::move(buffer);
    m_failed = false;
    m_devicePosition = 0;
    return true;
}

bool File::close()
{
    if (!m_device)
        return false;
    bool ok = flush();
    if (auto *file = qobject_cast<QFile *>(m_device.get())) {
        file->close();
        // A failed close of the file also makes the result false.
        ok = ok && file->error() == QFileDevice::NoError;
    } else {
        m_device->close();
    }
    m_device.reset();
    m_used = 0;
    return ok;
}

bool File::flush()
{
    // Once a write has failed, every later flush fails and drops the buffer, until open() or
    // openBuffer() clears the flag.
    if (!m_device || m_failed) {
        m_used = 0;
        return false;
    }
    if (m_used > 0) {
        const qint64 written = m_device->write(m_buffer.get(), m_used);
        // A short write counts as a failure; the buffered bytes are dropped, not retried.
        if (written != m_used) {
            m_failed = true;
            m_used = 0;
            return false;
        }
        m_devicePosition += m_used;
        m_used = 0;
    }
    return true;
}

bool File::seek(qint64 position)
{
    // Flushes first, because the buffered bytes belong at the old position.
    if (!flush() || position < 0 || !m_device->seek(position)) {
        return false;
    }
    m_devicePosition = position;
    return true;
}

int File::writeUInt16(quint16 value)
{
    const quint8 high = quint8(value >> 8), low = quint8(value);
    // Example: 0x1234 is written as 12 34 big-endian, and as 34 12 with byteOrder 1.
    const bool ok =
        m_byteOrder == 1 ? (writeByte(low) && writeByte(high)) : (writeByte(high) && writeByte(low));
    return ok ? 1 : 0;
}

int File::writeUInt32(quint32 value)
{
    if (m_byteOrder == 1)
        return writeUInt16(quint16(value)) && writeUInt16(quint16(value >> 16)) ? 1 : 0;
    return writeUInt16(quint16(value >> 16)) && writeUInt16(quint16(value)) ? 1 : 0;
}

int File::writeBytes(const char *data, qint64 size)
{
    while (size > 0) {
        if ((m_used == kBufferSize || m_failed || !m_device) && !flush())
            return 0;
        const qint64 n = qMin<qint64>(size, kBufferSize - m_used);
        std::copy(data, data + n, m_buffer.get() + m_used);
        m_used += int(n);
        data += n;
        size -= n;
    }
    return 1;
}

int File::writeVariableLength(quint32 value)
{
    if (value < 0x80)
        return writeByte(quint8(value)) ? 0 : 1;
    // Seven bits a group, least significant first; written most significant first.
    quint8 groups[5];
    int count = 0;
    do {
        // Example: 200 splits into the groups 0x48 and 0x01, which are written as 81 48. Five
        // groups hold any 32-bit value.
        groups[count++] = quint8(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        if (!writeByte(groups[--count] | 0x80))
            return 1;
    }
    return writeByte(groups[0]) ? 0 : 1;
}

int File::writeHeader(quint16 format, quint16 division)
{
    // The track count goes in as 0 here; writeTrackCount() patches it once the tracks are known.
    const bool ok = writeBytes("MThd", 4) && writeUInt32(6) && writeUInt16(format) && writeUInt16(0) &&
                    writeUInt16(division);
    return ok ? 0 : 1;
}

int File::beginTrack(qint64 *start)
{
    // A placeholder length; *start is the offset just after it, where the track data begins.
    if (!writeBytes("MTrk", 4) || !writeUInt32(0))
        return 1;
    *start = position();
    return 0;
}

int File::endTrack(qint64 start)
{
    // A start below 4 leaves no room for the length field before it.
    if (start < 4)
        return 1;
    const qint64 end = position();
    // A chunk length has 32 bits.
    if (end < start || end - start > qint64(0xFFFFFFFFu))
        return 1;
    // Seeks back to the length field four bytes before start, writes the data length, then returns
    // to the end so writing goes on there.
    if (!seek(start - 4) || !writeUInt32(quint32(end - start)) || !seek(end))
        return 1;
    return 0;
}

int File::writeTrackCount(quint16 count)
{
    const qint64 end = position();
    // Offset 10 is the track count, after MThd, the 4-byte length and the 2-byte format.
    if (!seek(10) || !writeUInt16(count) || !seek(end))
        return 1;
    return 0;
}

} // namespace SongSmfConverter
