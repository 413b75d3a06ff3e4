/*
 * Converts a song block into a Standard MIDI File through one File, either on disk or into a byte
 * array. convertInto is the shared path: load the Song, write it with writeSong, then close.
 */
#include "songsmf/SongSmfConverter.h"

#include "songsmf/File.h"
#include "songsmf/Song.h"

namespace SongSmfConverter {

namespace {

int convertInto(const char *data, qint32 size, File &file)
{
    // -1 also covers a null or empty block and any load error; close runs in every case.
    int result = -1;
    if (data && size > 0) {
        Song song;
        if (song.load(data, quint64(size)) == 0)
            result = writeSong(song, file);
    }
    // Bytes still in the buffer reach the disk only now; losing them is a failure too.
    if (!file.close())
        result = -1;
    return result;
}

} // namespace

int convert(const char *data, qint32 size, const QString &outputPath)
{
    File file(0);
    if (!file.open(outputPath))
        return -1;
    return convertInto(data, size, file);
}

int convert(const char *data, qint32 size, QByteArray *output)
{
    File file(0);
    if (!file.openBuffer(output))
        return -1;
    return convertInto(data, size, file);
}

int writeSong(const Song &song, File &file)
{
    // The header counts tracks in 16 bits.
    const int count = song.trackCount();
    if (count > 0xFFFF)
        return -1;
    if (file.writeHeader(1, song.division()) != 0)
        return -1;
    // Each track sits between beginTrack and endTrack, which get the same start. Any nonzero track
    // result, such as 2 for a track without a channel, fails the whole file.
    for (int i = 0; i < count; ++i) {
        qint64 start = 0;
        if (file.beginTrack(&start) != 0 || song.track(quint16(i))->write(file) != 0 ||
            file.endTrack(start) != 0)
            return -1;
    }
    return file.writeTrackCount(quint16(count)) == 0 ? 0 : -1;
}

} // namespace SongSmfConverter
