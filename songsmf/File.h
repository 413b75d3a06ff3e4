#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QByteArray;
class QIODevice;

namespace SongSmfConverter {

// The output sink of a Standard MIDI File: header and track chunks, numbers in the file's
// byte order and variable-length quantities. Bytes collect in a buffer of its own, so a
// single byte costs no call into the device; a write error shows at the latest in close().
class File
{
public:
    // byteOrder 1: write numbers little-endian; anything else: big-endian.
    explicit File(int byteOrder = 0);
    virtual ~File();
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Creates or truncates the file at path for binary writing.
    bool open(const QString &path);
    // Writes into target instead of a file (its old content is dropped).
    bool openBuffer(QByteArray *target);
    // Flushes and closes; false when anything written did not reach the device.
    bool close();

    // Each returns the number of items written: 1, or 0 on failure.
    int writeByte(quint8 value)
    {
        if ((m_used == kBufferSize || m_failed || !m_device) && !flush())
            return 0;
        m_buffer[m_used++] = static_cast<char>(value);
        return 1;
    }
    int writeUInt16(quint16 value);
    int writeUInt32(quint32 value);
    int writeBytes(const char *data, qint64 size);

    // 0, or 1 on a write error.
    int writeVariableLength(quint32 value);
    int writeHeader(quint16 format, quint16 division);
    int beginTrack(qint64 *start);
    int endTrack(qint64 start);
    int writeTrackCount(quint16 count);

    qint64 position() const { return m_devicePosition + m_used; }
    bool seek(qint64 position);

private:
    static constexpr int kBufferSize = 64 * 1024;

    bool flush();

    int m_byteOrder;
    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<char[]> m_buffer;
    int m_used = 0;
    qint64 m_devicePosition = 0;
    bool m_failed = false;
};

} // namespace SongSmfConverter
