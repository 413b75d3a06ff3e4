// Song data blocks as the instrument might send them, loaded and written to memory; and the
// same bytes read as one track's event stream.
#include "songsmf/File.h"
#include "songsmf/Song.h"
#include "songsmf/SongSmfConverter.h"
#include "songsmf/Track.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

using namespace SongSmfConverter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The fuzzer's own buffer, exactly size bytes long, so a read past it is caught.
    const char *bytes = reinterpret_cast<const char *>(data);

    Song song;
    if (song.load(bytes, size) == 0) {
        QByteArray out;
        File file;
        file.openBuffer(&out);
        writeSong(song, file);
        file.close();

        // Again with a channel for every track, so that writing reaches every event.
        for (int i = 0; i < song.trackCount() && i <= 0xFFFF; ++i) {
            Track *track = song.track(quint16(i));
            track->setChannel(quint8(track->channel() & 0x0F));
        }
        file.openBuffer(&out);
        writeSong(song, file);
        file.close();
    }

    const Track track(bytes, size);
    QByteArray name;
    track.trackName(&name);
    QByteArray out;
    File file;
    file.openBuffer(&out);
    track.write(file);
    return 0;
}
