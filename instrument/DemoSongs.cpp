/*
 * Composes the demo songs with SongDataWriter. compose() writes a conductor track (tempo, meter,
 * markers) and drum, bass and chord tracks, one bar per chord, repeating the progression.
 * demoSongs() returns three fixed pieces; manyDemoSongs() reuses their data for its first entries,
 * composes the rest at varying lengths, and pairs them with names that are hard to use as file
 * names.
 */
#include "instrument/DemoSongs.h"

#include "instrument/SongDataWriter.h"

namespace {

constexpr quint16 kDivision = 480;
// Channel index 9, counted from 0, is the drum channel of General MIDI.
constexpr quint8 kDrumChannel = 9;

struct Chord
{
    quint8 root;  // MIDI key of the bass root
    bool minor;   // minor or major triad
    bool seventh; // add the minor seventh
};

struct Style
{
    const char *name;
    quint32 microsecondsPerQuarter;
    quint8 beatsPerBar;
    quint8 bassProgram;
    quint8 chordProgram;
    bool shuffle;
};

// Writes one song: a conductor track with tempo and meter, then drums, bass and chords.
QByteArray compose(const Style &style, const QVector<Chord> &progression, int repeats)
{
    SongDataWriter song(QByteArray(style.name), kDivision);
    const int conductor = song.addTrack("Conductor", 0);
    const int drums = song.addTrack("Drums", kDrumChannel);
    const int bass = song.addTrack("Bass", 1);
    const int keys = song.addTrack("Chords", 2);

    song.tempo(conductor, 0, style.microsecondsPerQuarter);
    song.timeSignature(conductor, 0, style.beatsPerBar, 2);
    song.meta(conductor, 0, 0x06, "Intro"); // marker
    song.bankAndProgram(bass, 0, style.bassProgram, 0, 0);
    song.programChange(keys, 0, style.chordProgram);
    // Controllers 7 and 10 are MIDI channel volume and pan.
    song.controlChange(keys, 0, 7, 90);
    song.controlChange(keys, 0, 10, 80);
    song.controlChange(bass, 0, 7, 105);
    song.controlChange(drums, 0, 7, 110);

    const quint32 beat = kDivision;
    const quint32 bar = beat * style.beatsPerBar;
    // Where the off-beat hi-hat falls: two thirds of a beat (320 ticks) for a shuffle, half a beat
    // (240 ticks) otherwise.
    const quint32 swing = style.shuffle ? beat * 2 / 3 : beat / 2;
    quint32 tick = 0;
    for (int r = 0; r < repeats; ++r) {
        for (const Chord &chord : progression) {
            // Drums: kick on the first beat (and the third in four), snare on the back beats,
            // closed hi-hat on every beat and its off-beat.
            for (quint8 b = 0; b < style.beatsPerBar; ++b) {
                const quint32 at = tick + b * beat;
                if (b == 0 || (style.beatsPerBar == 4 && b == 2))
                    song.note(drums, at, 36, 110, beat / 4);
                // The test leaves out three-beat bars, so the waltz gets kick and hi-hat only.
                if (style.beatsPerBar != 3 && (b == 1 || b == 3))
                    song.note(drums, at, 38, 100, beat / 4);
                song.note(drums, at, 42, b == 0 ? 90 : 70, beat / 8);
                song.note(drums, at + swing, 42, 55, beat / 8);
            }
            // Comparing addresses rather than values marks only the final element, even though the
            // blues progression repeats equal chords; so one extra drum note falls half a beat
            // before the end of the very last bar.
            if (r == repeats - 1 && &chord == &progression.last())
                song.note(drums, tick + bar - beat / 2, 49, 100, beat);

            // Bass: root on one, fifth halfway, root an octave up before the next bar.
            song.note(bass, tick, chord.root, 100, beat - 20);
            song.note(bass, tick + bar / 2, quint8(chord.root + 7), 90, beat - 20);
            song.note(bass, tick + bar - beat / 2, quint8(chord.root + 12), 80, beat / 2 - 10);

            // Chords: the triad (and seventh) two octaves above the bass, held for the bar.
            const quint8 base = quint8(chord.root + 24);
            // Minor third 3 semitones, major third 4, fifth 7, minor seventh 10; root 38, minor
            // with seventh, gives base 62 and tones 62, 65, 69, 72.
            QVector<quint8> tones{base, quint8(base + (chord.minor ? 3 : 4)), quint8(base + 7)};
            if (chord.seventh)
                tones.append(quint8(base + 10));
            // Each tone is held for bar - 30 ticks, so it ends just before the next chord, and it
            // is released with velocity 40.
            for (quint8 key : tones)
                song.note(keys, tick, key, 72, bar - 30, 40);
            tick += bar;
        }
    }
    song.meta(conductor, tick, 0x06, "End");
    return song.block();
}

} // namespace

QVector<StoredSong> demoSongs()
{
    const Style nightDrive{"Night Drive", 500000, 4, 33, 4, false};
    const QVector<Chord> aminor{
        {45, true, false}, {41, false, false}, {36, false, false}, {43, false, false}};

    const Style waltz{"Sunday Waltz", 625000, 3, 32, 0, false};
    const QVector<Chord> cmajor{{36, false, false}, {45, true, false}, {38, true, true}, {43, false, true}};

    const Style shuffle{"Shuffle Road", 600000, 4, 34, 16, true};
    const QVector<Chord> blues{{40, false, true}, {40, false, true}, {40, false, true}, {40, false, true},
                               {45, false, true}, {45, false, true}, {40, false, true}, {40, false, true},
                               {47, false, true}, {45, false, true}, {40, false, true}, {47, false, true}};

    return {
        {1, 0x5F3E2A10u, "Night Drive", compose(nightDrive, aminor, 4)},
        {2, 0x5F40C311u, "Sunday Waltz", compose(waltz, cmajor, 4)},
        {3, 0x5F3B0C05u, "Shuffle Road", compose(shuffle, blues, 2)},
    };
}

QVector<StoredSong> manyDemoSongs(int count)
{
    const QVector<StoredSong> base = demoSongs();
    const Style styles[] = {{"Night Drive", 500000, 4, 33, 4, false},
                            {"Sunday Waltz", 625000, 3, 32, 0, false},
                            {"Shuffle Road", 600000, 4, 34, 16, true}};
    const QVector<Chord> progression{
        {45, true, false}, {41, false, false}, {36, false, false}, {43, false, true}};
    // Adjacent literals join into one name, and the split ends a hex escape before a following hex
    // digit such as the B of Break; so the list holds ten names.
    const QByteArray awkward[] = {"AC/DC Cover",
                                  "Tab\tand\x1b[31mEscape",
                                  "\xe2\x80\xae"
                                  "gpj.exe",
                                  ".hidden",
                                  "",
                                  "Line\xe2\x80\xa8"
                                  "Break",
                                  "Twice",
                                  "Twice",
                                  QByteArray(120, 'L'),
                                  "Caf\xc3\xa9 \xe5\xa4\x9c\xe6\x83\xb3\xe6\x9b\xb2"};
    QVector<StoredSong> songs;
    // count is clamped to 1..127, so a count of 0 or less still yields one song.
    for (int i = 0; i < qBound(1, count, 127); ++i) {
        StoredSong song;
        song.number = quint16(i + 1);
        song.date = 0x5F000000u + quint32(i) * 86400u * 3u;
        const int awkwardCount = int(sizeof awkward / sizeof awkward[0]);
        song.name = i < awkwardCount ? awkward[i] : QByteArray("Demo Song ") + QByteArray::number(i + 1);
        // Lengths from one pass to many: the list of a real instrument is no uniform.
        song.data = i < base.size() ? base.at(i).data : compose(styles[i % 3], progression, 1 + (i * 7) % 12);
        // The first three entries keep the demo songs' data. The rest play the progression 1 + (i
        // * 7) % 12 times and cycle through the three styles: index 3 gets 10 passes, index 4 gets
        // 5.
        songs << song;
    }
    return songs;
}
