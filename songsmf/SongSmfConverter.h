#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace SongSmfConverter {

class File;
class Song;

// Turns the instrument's song data block into a format 1 Standard MIDI File at outputPath
// (created or truncated). 0 on success, -1 on failure. The file is never deleted here: after
// a failure it may hold a partial file, which the caller removes.
int convert(const char *data, qint32 size, const QString &outputPath);
// The same file into output (its old content is dropped), so that it can be compared with
// files already written before any is made.
int convert(const char *data, qint32 size, QByteArray *output);

// Writes a loaded song into an open file: header, one track chunk per track, then the track
// count. 0 on success, -1 on failure.
int writeSong(const Song &song, File &file);

} // namespace SongSmfConverter
