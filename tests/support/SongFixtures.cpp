/*
 * Builds song files for the tests from tagged chunks, each a four-character tag, a big-endian
 * 32-bit length and a payload. The chunks accumulate in SongBlock's byte buffer through calls that
 * return the block for chaining. twoTrackSong combines a phrase header, attribute chunks and two
 * event tracks, and twoTrackSongAsRead lists the lines expected from the outside reader.
 * checkWithIndependentReader runs that reader under python3 on a file and returns an empty string
 * on agreement, else a message.
 */
#include "tests/support/SongFixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

SongBlock &SongBlock::chunk(const char *tag, const QByteArray &payload)
{
    chunkHead(tag, quint32(payload.size()));
    m_bytes += payload;
    return *this;
}

// The length is written as given and never checked against what follows, so a test can add the
// payload with raw or declare a mismatched length.
SongBlock &SongBlock::chunkHead(const char *tag, quint32 length)
{
    m_bytes += QByteArray(tag, 4) + bigEndian32(length);
    return *this;
}

SongBlock &SongBlock::raw(const QByteArray &bytes)
{
    m_bytes += bytes;
    return *this;
}

SongBlock &SongBlock::phraseHeader(quint16 division, const QByteArray &name)
{
    // The payload is 00010002, then the division's high and low bytes, then the unterminated name,
    // so 480 adds 01 e0.
    QByteArray payload = hex("00010002");
    payload += char(division >> 8);
    payload += char(division & 0xFF);
    return chunk("PHhd", payload + name);
}

SongBlock &SongBlock::trackAttribute(quint8 channel)
{
    return chunk("TRKa", hex("aabbcc") + char(channel) + hex("dd"));
}

SongBlock &SongBlock::phraseAttribute(const QByteArray &name)
{
    const QByteArray opaque = hex("0102");
    // Two fields, each prefixed by a big-endian 32-bit size: two opaque bytes, then the name, so
    // "T0" gives 00000002 0102 00000002 and its two bytes.
    return chunk("PHRa",
                 bigEndian32(quint32(opaque.size())) + opaque + bigEndian32(quint32(name.size())) + name);
}

SongBlock &SongBlock::namedAttribute(quint8 channel, const QByteArray &name)
{
    return trackAttribute(channel).phraseAttribute(name);
}

SongBlock &SongBlock::unnamedAttributes(int count)
{
    // Channels run from 0 to count-1 with no PHRa chunk after any of them.
    for (int i = 0; i < count; ++i)
        trackAttribute(quint8(i));
    return *this;
}

SongBlock &SongBlock::track(const QByteArray &events, const char *tag)
{
    return chunk(tag, events);
}

QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *text : texts)
        out << QString::fromLatin1(text);
    return out;
}

QByteArray namedTrack(const QByteArray &name, const QByteArray &events)
{
    // Prepends a track-name meta event at delta 0 whose length is one byte taken from the name
    // size.
    return SongBlock::hex("00ff03") + char(name.size()) + name + events;
}

QByteArray twoTrackSong()
{
    // Two named plus fifteen unnamed attributes give seventeen TRKa chunks and two PHRa chunks.
    return SongBlock()
        .phraseHeader(480, "Song")
        .namedAttribute(0, "T0")
        .namedAttribute(1, "T1")
        .unnamedAttributes(15)
        .track(namedTrack("T0", SongBlock::hex("00ff510307a120")))
        .track(namedTrack("T1", SongBlock::hex("00913c644060")))
        .bytes();
}

QStringList twoTrackSongAsRead()
{
    // The first line gives type, division and track count; each later line gives track index,
    // delta and event bytes in hex, and every track ends in ff2f00.
    return {
        QStringLiteral("type=1 division=480 tracks=2"),
        QStringLiteral("0 0 ff0304536f6e67"),
        QStringLiteral("0 0 ff510307a120"),
        QStringLiteral("0 0 ff2f00"),
        QStringLiteral("1 0 ff03025431"),
        QStringLiteral("1 0 913c64"),
        QStringLiteral("1 96 813c40"),
        QStringLiteral("1 96 ff2f00"),
    };
}

QString checkWithIndependentReader(const QString &path, const QStringList &expected)
{
    // Debian's interpreter is the one python3-mido is installed for.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QStringLiteral("python3 not found (scripts/setup installs it)");

    QProcess process;
    process.start(python, {QStringLiteral(SMF_CHECKER), path});
    // Waits up to 60 seconds; a timeout or failed start is reported through errorString.
    if (!process.waitForFinished(60000))
        return QStringLiteral("the reader did not finish: ") + process.errorString();
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("the reader rejected %1: %2").arg(path, errors);
    // Blank lines are dropped, then the comparison is exact, order included.
    const QStringList seen =
        QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (seen != expected) {
        return QStringLiteral("the reader saw\n  %1\nexpected\n  %2")
            .arg(seen.join(QStringLiteral("\n  ")), expected.join(QStringLiteral("\n  ")));
    }
    return QString();
}
