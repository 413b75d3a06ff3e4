#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>

// Plain ASCII texts as a list, for expected values.
QStringList lines(std::initializer_list<const char *> texts);

// Builds song data blocks chunk by chunk, as the instrument sends them.
class SongBlock
{
public:
    static QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

    SongBlock &chunk(const char *tag, const QByteArray &payload);
    // A chunk head whose length field says length, whatever follows.
    SongBlock &chunkHead(const char *tag, quint32 length);
    SongBlock &raw(const QByteArray &bytes);
    SongBlock &phraseHeader(quint16 division, const QByteArray &name);
    SongBlock &trackAttribute(quint8 channel);
    SongBlock &phraseAttribute(const QByteArray &name);
    // A track attribute naming its track, then count - 1 attributes without a name, so that
    // a song has the 17 it needs.
    SongBlock &namedAttribute(quint8 channel, const QByteArray &name);
    SongBlock &unnamedAttributes(int count);
    SongBlock &track(const QByteArray &events, const char *tag = "CTrk");

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Stream bytes of a track whose first event is its Track Name.
QByteArray namedTrack(const QByteArray &name, const QByteArray &events);

// A song of two tracks on channels 0 and 1, division 480, named "Song".
QByteArray twoTrackSong();
// What mido reads from twoTrackSong() once converted.
QStringList twoTrackSongAsRead();

// Runs the independent reader on a file; it must accept it and print exactly expected.
// Returns an empty string on success, else what went wrong.
QString checkWithIndependentReader(const QString &path, const QStringList &expected);
