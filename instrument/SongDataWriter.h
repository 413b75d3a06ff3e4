#pragma once

#include <QByteArray>
#include <QVector>

// Builds a song data block as the instrument stores a song: a phrase header, track
// attributes naming each track's channel, and one event stream per track. Events may be
// added in any order; each track is written sorted by tick.
class SongDataWriter
{
public:
    // The instrument always sends at least this many track attributes.
    static constexpr int kTrackAttributes = 17;

    SongDataWriter(const QByteArray &name, quint16 division);

    // Returns the track's index. Only the first kTrackAttributes tracks get a channel.
    int addTrack(const QByteArray &trackName, quint8 channel);

    void note(int track, quint32 tick, quint8 key, quint8 velocity, quint32 gate,
              quint8 releaseVelocity = 64);
    void controlChange(int track, quint32 tick, quint8 controller, quint8 value);
    void programChange(int track, quint32 tick, quint8 program);
    void bankAndProgram(int track, quint32 tick, quint8 program, quint8 bankMsb, quint8 bankLsb);
    void pitchBend(int track, quint32 tick, quint8 lsb, quint8 msb);
    void channelPressure(int track, quint32 tick, quint8 pressure);
    void tempo(int track, quint32 tick, quint32 microsecondsPerQuarter);
    void timeSignature(int track, quint32 tick, quint8 numerator, quint8 denominatorPower);
    void meta(int track, quint32 tick, quint8 type, const QByteArray &data);
    void systemExclusive(int track, quint32 tick, const QByteArray &bytesAfterF0);
    // Any event bytes (kind and operands) as they stand, for tests of odd content.
    void raw(int track, quint32 tick, const QByteArray &kindAndOperands);

    QByteArray block() const;

    static void appendVariableLength(QByteArray *out, quint32 value);

private:
    struct Event
    {
        quint32 tick;
        QByteArray bytes; // kind and operands
    };
    struct TrackData
    {
        QByteArray name;
        quint8 channel;
        QVector<Event> events;
    };

    QByteArray m_name;
    quint16 m_division;
    QVector<TrackData> m_tracks;
};
