#pragma once

#include <QString>

// One song of the instrument's song list.
struct SongListEntry
{
    quint16 number = 0; // the song's number on the instrument
    quint32 date = 0;   // only compared, for sorting
    QString name;
};
