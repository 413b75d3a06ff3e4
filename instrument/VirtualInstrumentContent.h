#pragma once

#include "instrument/DemoSongs.h"
#include "instrument/VirtualInstrumentConfig.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// What the virtual instrument holds: its settings, its current performance (header bulk dump
// through footer, as it sends it) and its stored songs.
struct VirtualInstrumentContent
{
    VirtualInstrumentConfig config;
    QByteArray performance;
    QVector<StoredSong> songs;

    // The built-in demo content.
    static VirtualInstrumentContent builtIn();
    // Content from a folder: "instrument.conf", "performance.syx" and "songs.tsv" (lines of
    // number, date, name and a song data file relative to the folder, tab-separated). A file
    // that is missing leaves the built-in part in place. False with *error on a file that
    // cannot be used.
    static bool load(const QString &folder, VirtualInstrumentContent *content, QString *error);

    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
};
