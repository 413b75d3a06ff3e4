#pragma once

#include "songsmf/SongListEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The songs stored on the instrument, in the chosen order.
class SongList
{
public:
    using Entry = SongListEntry;

    enum SortMode {
        NameAscending = 0,
        NameDescending = 1,
        DateDescending = 2,
        DateAscending = 3,
        NumberAscending = 4,
        NumberDescending = 5,
    };

    // Reads a decoded song list block and sorts it. An empty block is refused and changes
    // nothing; a block whose entries don't match its count is refused and leaves the list
    // empty.
    bool read(const QByteArray &block);

    int sortMode() const { return m_sortMode; }
    // Modes outside 0..5 are ignored; any other is kept and the list sorted at once.
    void setSortMode(int mode);

    const QList<Entry> &entries() const { return m_entries; }
    // The first entry whose number equals songNumber taken as 8 bits, or null.
    const Entry *findByNumber(int songNumber) const;

private:
    void sort();

    QList<Entry> m_entries;
    int m_sortMode = NameAscending;
};
