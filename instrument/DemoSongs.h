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
