// The command-line tool's capture reader: arbitrary bytes, fed whole and again in pieces of
// sizes the input chooses, must give the same outcome and song; a song found is converted.
//
// Input: [piece size] then the capture. The message bound is lowered nowhere: long messages
// come from the fuzzer's own growth of the input.

#include "cli/SyxSongReader.h"
#include "songsmf/SongSmfConverter.h"

#include <QBuffer>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 64;
    const auto *capture = reinterpret_cast<const quint8 *>(data + 1);
    const int length = int(size - 1);

    QByteArray bytes(reinterpret_cast<const char *>(capture), length);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    SyxSongReader whole;
    const SyxSongReader::Outcome outcome = whole.read(device);
    check(outcome != SyxSongReader::Outcome::ReadError && outcome != SyxSongReader::Outcome::Interrupted);

    SyxSongReader pieces;
    for (int at = 0; at < length; at += piece)
        pieces.feed(capture + at, qMin(piece, length - at));
    check(pieces.outcome() == outcome);
    check(pieces.songData() == whole.songData());
    check(pieces.songNumber() == whole.songNumber());

    if (outcome == SyxSongReader::Outcome::Complete) {
        const QByteArray &song = whole.songData();
        SongSmfConverter::convert(song.constData(), song.size(), QStringLiteral("/dev/null"));
    }
    return 0;
}
