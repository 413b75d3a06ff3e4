#pragma once

#include "songsmf/Track.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace SongSmfConverter {

// A song as the instrument hands it over: a block of tagged chunks with the phrase header
// (name and time base), the track attributes (channels, each optionally naming its track
// through a phrase attribute) and the tracks.
class Song
{
public:
    class PhraseHeader
    {
    public:
        PhraseHeader(const char *payload, quint64 size);
        virtual ~PhraseHeader();
        quint16 division = 0;
        QByteArray name;
        int status = 1; // 0: read completely, 1: payload too short
    };

    class PhraseAttribute
    {
    public:
        PhraseAttribute(const char *payload, quint64 size);
        virtual ~PhraseAttribute();
        QByteArray name;
        int status = 1;
    };

    class TrackAttribute
    {
    public:
        TrackAttribute(const char *payload, quint64 size);
        virtual ~TrackAttribute();
        quint8 channel = 0;
        std::unique_ptr<PhraseAttribute> phraseAttribute;
        int status = 1;
    };

    // How many track attributes assign channels; a song must have at least this many.
    static constexpr int kExaminedTrackAttributes = 17;

    Song();
    virtual ~Song();
    Song(const Song &) = delete;
    Song &operator=(const Song &) = delete;

    // 0 on success; 1 when an attribute payload is too short; 2 for a structural fault.
    // After a failure the song may hold what was read before the fault.
    int load(const char *data, quint64 size);

    // Ticks per quarter note, or 0 without a phrase header.
    quint16 division() const { return m_phraseHeader ? m_phraseHeader->division : 0; }
    int trackCount() const { return int(m_tracks.size()); }
    // The track at index, or null when there is none.
    Track *track(quint16 index) const { return index < m_tracks.size() ? m_tracks[index].get() : nullptr; }
    const PhraseHeader *phraseHeader() const { return m_phraseHeader.get(); }
    const std::vector<std::unique_ptr<TrackAttribute>> &trackAttributes() const { return m_trackAttributes; }

private:
    int readChunks(const char *data, quint64 size);
    void assignChannels();

    std::unique_ptr<PhraseHeader> m_phraseHeader;
    std::vector<std::unique_ptr<Track>> m_tracks;
    std::vector<std::unique_ptr<TrackAttribute>> m_trackAttributes;
};

} // namespace SongSmfConverter
