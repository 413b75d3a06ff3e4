/*
 * Turns a HandOverMessage into its length-prefixed bytes and back. Both length fields go through
 * appendLength() and lengthAt() as little-endian, so sender and receiver agree whatever their byte
 * order.
 */
#include "desktop/handover/HandOverMessage.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int kLengthBytes = 4;

void appendLength(QByteArray *out, quint32 value)
{
    char bytes[kLengthBytes];
    qToLittleEndian(value, bytes);
    out->append(bytes, kLengthBytes);
}

quint32 lengthAt(const QByteArray &buffer, int offset)
{
    return qFromLittleEndian<quint32>(buffer.constData() + offset);
}

} // namespace

QByteArray HandOverMessage::encode() const
{
    const QByteArray nativePath = QFile::encodeName(path);
    // The payload counts the path-length field too: the path "/a" and the startup id "x_TIME5"
    // give 4 + 2 + 7 = 13, and the encoded message is 17 bytes.
    const qint64 payload = kLengthBytes + qint64(nativePath.size()) + startupId.size();
    if (payload > kMaxPayload)
        return QByteArray();
    QByteArray out;
    out.reserve(int(kLengthBytes + payload));
    appendLength(&out, quint32(payload));
    appendLength(&out, quint32(nativePath.size()));
    out += nativePath;
    out += startupId;
    return out;
}

HandOverMessage::Parse HandOverMessage::parse(const QByteArray &buffer, HandOverMessage *message)
{
    if (buffer.size() < kLengthBytes)
        return Parse::Incomplete;
    const quint32 payload = lengthAt(buffer, 0);
    if (payload < quint32(kLengthBytes) || payload > quint32(kMaxPayload))
        return Parse::Malformed;
    const qint64 total = kLengthBytes + qint64(payload);
    if (buffer.size() < total)
        return Parse::Incomplete;
    if (buffer.size() > total)
        return Parse::Malformed;
    const quint32 pathBytes = lengthAt(buffer, kLengthBytes);
    // Keeps the path inside the payload, so mid() below cannot run past the buffer; whatever
    // follows the path is the startup id.
    if (pathBytes > payload - kLengthBytes)
        return Parse::Malformed;
    const int pathStart = 2 * kLengthBytes;
    QByteArray nativePath = buffer.mid(pathStart, int(pathBytes));
    // A path ends at its first NUL, as a C string would.
    const int nul = nativePath.indexOf('\0');
    if (nul >= 0)
        nativePath.truncate(nul);
    message->path = QFile::decodeName(nativePath);
    message->startupId = buffer.mid(pathStart + int(pathBytes));
    return Parse::Complete;
}

quint32 HandOverMessage::userTime(const QByteArray &startupId)
{
    const int at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    // Skips the five characters of "_TIME": "abc_TIME12345" gives 12345, while trailing non-digits
    // make toUInt fail and give 0.
    const quint32 time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}
