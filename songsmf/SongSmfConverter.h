#pragma once

#include <QString>
#include <QtGlobal>

namespace SongSmfConverter {

class File;
class Song;

// Turns the instrument's song data block into a format 1 Standard MIDI File at outputPath
// (created or truncated). 0 on success, -1 on failure. The file is never deleted here: after
// a failure it may hold a partial file, which the caller removes.
int convert(const char *data, qint32 size, const QString &outputPath);

// Writes a loaded song into an open file: header, one track chunk per track, then the track
// count. 0 on success, -1 on failure.
int writeSong(const Song &song, File &file);

} // namespace SongSmfConverter
