#pragma once

#include <QByteArray>
#include <QVector>

// One song the instrument stores: its list entry and its song data block.
struct StoredSong
{
    quint16 number = 0;
    quint32 date = 0;
    QByteArray name; // UTF-8
    QByteArray data;
};

// The songs the virtual instrument carries when no folder gives it others: short pieces
// with drums, bass and chords on their own channels, tempo and time signature, so an
// exported file plays music in any sequencer.
QVector<StoredSong> demoSongs();

// count songs (1 to 127) numbered from 1, of lengths from a few bars to a few minutes, whose
// names include what a file name cannot take as it is: separators, control and format
// characters, a leading dot, an empty name, the same name twice and a very long one.
QVector<StoredSong> manyDemoSongs(int count);
