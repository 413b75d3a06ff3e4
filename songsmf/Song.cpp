/*
 * Parses the instrument's song block into a phrase header, track attributes and tracks, then gives
 * each track the channel of the attribute that names it. load clears all three parts. readChunks
 * then walks chunks made of a tag, a 4-byte big-endian length and a payload, and builds each part
 * from its payload. assignChannels matches the names, and the first track's name is replaced last.
 * Each nested constructor leaves status at 1 unless its payload was read completely, and
 * readChunks turns that into result 1.
 */
#include "songsmf/Song.h"

#include "songsmf/MemFile.h"

#include <climits>
#include <cstring>

namespace SongSmfConverter {

Song::PhraseHeader::PhraseHeader(const char *payload, quint64 size)
{
    MemFile in(payload, size, 0);
    quint16 numbers[3];
    if (in.read(numbers, 2, 3) != 3)
        return;
    // Only the third of the three 16-bit big-endian numbers is kept; all that follows them is the
    // name, so a 10-byte payload gives a 4-byte name.
    division = numbers[2];
    name = QByteArray(in.currentPointer(), int(in.remaining()));
    status = 0;
}

Song::PhraseHeader::~PhraseHeader() = default;

Song::PhraseAttribute::PhraseAttribute(const char *payload, quint64 size)
{
    MemFile in(payload, size, 0);
    quint32 opaqueSize, nameSize;
    // With a skipped length of 2 and a name length of 3, the payload needs at least 4 + 2 + 4 + 3
    // = 13 bytes.
    if (in.read(&opaqueSize, 4, 1) != 1 || !in.skip(opaqueSize) || in.read(&nameSize, 4, 1) != 1)
        return;
    // The name must lie within the payload before any room is made for it.
    if (nameSize > in.remaining())
        return;
    name = QByteArray(in.currentPointer(), int(nameSize));
    status = 0;
}

Song::PhraseAttribute::~PhraseAttribute() = default;

Song::TrackAttribute::TrackAttribute(const char *payload, quint64 size)
{
    MemFile in(payload, size, 0);
    // The channel is the payload's fourth byte; a shorter payload leaves status at 1.
    if (in.seek(3, 1) != 0 || in.read(&channel, 1, 1) != 1)
        return;
    status = 0;
}

Song::TrackAttribute::~TrackAttribute() = default;

Song::Song() = default;

Song::~Song() = default;

int Song::load(const char *data, quint64 size)
{
    m_phraseHeader.reset();
    m_tracks.clear();
    m_trackAttributes.clear();

    if (const int result = readChunks(data, size))
        return result;
    // assignChannels indexes the first kExaminedTrackAttributes entries directly, so this check
    // must come before it.
    if (int(m_trackAttributes.size()) < kExaminedTrackAttributes)
        return 2;
    assignChannels();
    if (m_tracks.empty() || !m_phraseHeader)
        return 2;
    // Last, so that the channels were matched against the track's own name.
    m_tracks.front()->setTrackName(m_phraseHeader->name);
    return 0;
}

int Song::readChunks(const char *data, quint64 size)
{
    MemFile in(data, size, 0);
    // Because this is a do-while, even an empty block tries one chunk and fails with 2.
    do {
        char tag[4];
        quint32 length;
        if (in.read(tag, 1, 4) != 4 || in.read(&length, 4, 1) != 1)
            return 2;
        // The length is unsigned and must be backed by the block.
        if (length > in.remaining() || length > quint32(INT_MAX))
            return 2;
        const char *payload = in.currentPointer();
        in.skip(length);

        // Unknown tags are skipped. A PHRa belongs to the latest TRKa, and a second PHRa for that
        // attribute or any PHhd after the first is ignored.
        if (std::memcmp(tag, "TRKa", 4) == 0) {
            auto attribute = std::make_unique<TrackAttribute>(payload, length);
            if (attribute->status != 0)
                return 1;
            m_trackAttributes.push_back(std::move(attribute));
        } else if (std::memcmp(tag, "PHRa", 4) == 0) {
            if (m_trackAttributes.empty())
                return 2;
            TrackAttribute &last = *m_trackAttributes.back();
            if (!last.phraseAttribute) {
                auto phrase = std::make_unique<PhraseAttribute>(payload, length);
                if (phrase->status != 0)
                    return 1;
                last.phraseAttribute = std::move(phrase);
            }
        } else if (std::memcmp(tag, "PHhd", 4) == 0) {
            if (!m_phraseHeader) {
                auto header = std::make_unique<PhraseHeader>(payload, length);
                if (header->status != 0)
                    return 1;
                m_phraseHeader = std::move(header);
            }
        } else if (std::memcmp(tag, "CTrk", 4) == 0 || std::memcmp(tag, "NTrk", 4) == 0) {
            auto track = std::make_unique<Track>(payload, length);
            if (!track->events())
                return 2;
            m_tracks.push_back(std::move(track));
        }
    } while (!in.atEnd());
    return 0;
}

void Song::assignChannels()
{
    // Each track's name is looked up once, not once per attribute.
    std::vector<QByteArray> names(m_tracks.size());
    std::vector<bool> named(m_tracks.size());
    for (size_t i = 0; i < m_tracks.size(); ++i)
        named[i] = m_tracks[i]->trackName(&names[i]) == 0;

    for (int a = 0; a < kExaminedTrackAttributes; ++a) {
        const TrackAttribute &attribute = *m_trackAttributes[size_t(a)];
        if (!attribute.phraseAttribute)
            continue;
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            // The first track with a matching name gets the channel; when several attributes name
            // one track, the later one wins.
            if (named[i] && names[i] == attribute.phraseAttribute->name) {
                m_tracks[i]->setChannel(attribute.channel);
                break;
            }
        }
    }
}

} // namespace SongSmfConverter
