/*
 * Collects events per track and serialises them in block(). The output is a PHhd header chunk,
 * then TRKa attribute chunks, each track's followed by a PHRa chunk with its name, then one CTrk
 * chunk per track of delta-timed events. Every chunk is a four-byte tag, a 32-bit big-endian
 * length and the payload.
 */
#include "instrument/SongDataWriter.h"

#include <algorithm>

namespace {

void appendBE16(QByteArray *out, quint16 v)
{
    out->append(char(v >> 8));
    out->append(char(v & 0xFF));
}

void appendBE32(QByteArray *out, quint32 v)
{
    appendBE16(out, quint16(v >> 16));
    appendBE16(out, quint16(v & 0xFFFF));
}

void appendChunk(QByteArray *out, const char *tag, const QByteArray &payload)
{
    out->append(tag, 4);
    appendBE32(out, quint32(payload.size()));
    out->append(payload);
}

} // namespace

SongDataWriter::SongDataWriter(const QByteArray &name, quint16 division) : m_name(name), m_division(division)
{
}

// Writes the value in 7-bit groups, most significant first, with the top bit set on every group
// but the last: 200 becomes 0x81 0x48, and 0 is a single 0x00. Five groups cover any 32-bit value.
void SongDataWriter::appendVariableLength(QByteArray *out, quint32 value)
{
    char groups[5];
    int n = 0;
    do {
        groups[n++] = char(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n > 1)
        out->append(char(groups[--n] | 0x80));
    out->append(groups[0]);
}

int SongDataWriter::addTrack(const QByteArray &trackName, quint8 channel)
{
    // Every track begins with a track-name meta event at tick 0; the stable sort in block() keeps
    // it ahead of other tick-0 events.
    TrackData track{trackName, channel, {}};
    QByteArray nameEvent("\xFF\x03", 2);
    appendVariableLength(&nameEvent, quint32(trackName.size()));
    nameEvent.append(trackName);
    track.events.append({0, nameEvent});
    m_tracks.append(track);
    return m_tracks.size() - 1;
}

void SongDataWriter::raw(int track, quint32 tick, const QByteArray &kindAndOperands)
{
    // An index that names no track drops the event without notice.
    if (track >= 0 && track < m_tracks.size())
        m_tracks[track].events.append({tick, kindAndOperands});
}

void SongDataWriter::note(int track, quint32 tick, quint8 key, quint8 velocity, quint32 gate,
                          quint8 releaseVelocity)
{
    QByteArray bytes;
    // One event carries key, velocity, release velocity and gate, so no separate note-off is
    // written; the gate is variable-length, so 240 takes two bytes.
    bytes.append(char(0x91))
        .append(char(key & 0x7F))
        .append(char(velocity & 0x7F))
        .append(char(releaseVelocity & 0x7F));
    appendVariableLength(&bytes, gate);
    raw(track, tick, bytes);
}

void SongDataWriter::controlChange(int track, quint32 tick, quint8 controller, quint8 value)
{
    raw(track, tick,
        QByteArray().append(char(0xB0)).append(char(controller & 0x7F)).append(char(value & 0x7F)));
}

void SongDataWriter::programChange(int track, quint32 tick, quint8 program)
{
    raw(track, tick, QByteArray().append(char(0xC0)).append(char(program & 0x7F)));
}

void SongDataWriter::bankAndProgram(int track, quint32 tick, quint8 program, quint8 bankMsb, quint8 bankLsb)
{
    raw(track, tick,
        QByteArray()
            .append(char(0xC1))
            .append(char(program & 0x7F))
            .append(char(bankMsb & 0x7F))
            .append(char(bankLsb & 0x7F)));
}

void SongDataWriter::pitchBend(int track, quint32 tick, quint8 lsb, quint8 msb)
{
    raw(track, tick, QByteArray().append(char(0xE0)).append(char(lsb & 0x7F)).append(char(msb & 0x7F)));
}

void SongDataWriter::channelPressure(int track, quint32 tick, quint8 pressure)
{
    raw(track, tick, QByteArray().append(char(0xD0)).append(char(pressure & 0x7F)));
}

void SongDataWriter::meta(int track, quint32 tick, quint8 type, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(0xFF)).append(char(type));
    appendVariableLength(&bytes, quint32(data.size()));
    bytes.append(data);
    raw(track, tick, bytes);
}

void SongDataWriter::tempo(int track, quint32 tick, quint32 microsecondsPerQuarter)
{
    QByteArray data;
    // Three bytes, high first; 500000 microseconds per quarter gives 0x07 0xA1 0x20.
    data.append(char((microsecondsPerQuarter >> 16) & 0xFF))
        .append(char((microsecondsPerQuarter >> 8) & 0xFF))
        .append(char(microsecondsPerQuarter & 0xFF));
    meta(track, tick, 0x51, data);
}

void SongDataWriter::timeSignature(int track, quint32 tick, quint8 numerator, quint8 denominatorPower)
{
    // After the numerator and the denominator power come 24 and 8, the standard MIDI file fields
    // for clocks per metronome click and 32nd notes per quarter.
    meta(
        track, tick, 0x58,
        QByteArray().append(char(numerator)).append(char(denominatorPower)).append(char(24)).append(char(8)));
}

void SongDataWriter::systemExclusive(int track, quint32 tick, const QByteArray &bytesAfterF0)
{
    QByteArray bytes;
    bytes.append(char(0xF0));
    // The variable-length count covers exactly the given bytes; no closing byte is added here.
    appendVariableLength(&bytes, quint32(bytesAfterF0.size()));
    bytes.append(bytesAfterF0);
    raw(track, tick, bytes);
}

QByteArray SongDataWriter::block() const
{
    QByteArray out;
    QByteArray header;
    appendBE16(&header, 0);
    appendBE16(&header, quint16(m_tracks.size()));
    appendBE16(&header, m_division);
    header.append(m_name);
    appendChunk(&out, "PHhd", header);

    // Attributes are written for at least kTrackAttributes slots: a song with 4 tracks still gets
    // 17 TRKa chunks, and the 13 slots without a track take channel i % 16 and get no PHRa.
    const int attributes = std::max<int>(kTrackAttributes, m_tracks.size());
    for (int i = 0; i < attributes; ++i) {
        const bool named = i < m_tracks.size();
        QByteArray trka("\0\0\0", 3);
        trka.append(char(named ? m_tracks[i].channel : i % 16));
        appendChunk(&out, "TRKa", trka);
        if (!named)
            continue;
        QByteArray phra;
        appendBE32(&phra, 2);
        phra.append("\x01\x00", 2); // opaque field the instrument keeps per phrase
        appendBE32(&phra, quint32(m_tracks[i].name.size()));
        phra.append(m_tracks[i].name);
        appendChunk(&out, "PHRa", phra);
    }

    for (const TrackData &track : m_tracks) {
        QVector<Event> events = track.events;
        // A stable sort keeps events of the same tick in the order they were added.
        std::stable_sort(events.begin(), events.end(),
                         [](const Event &a, const Event &b) { return a.tick < b.tick; });
        QByteArray stream;
        quint32 previous = 0;
        for (const Event &event : events) {
            // Each delta counts from the previous event, the first one from tick 0.
            appendVariableLength(&stream, event.tick - previous);
            stream.append(event.bytes);
            previous = event.tick;
        }
        appendChunk(&out, "CTrk", stream);
    }
    return out;
}
