#pragma once

#include "songsmf/SmfEvent.h"

#include <QByteArray>
#include <memory>
#include <memory_resource>
#include <vector>

namespace SongSmfConverter {

class File;

// One track of a song: its MIDI channel and its events with absolute tick times, in the
// order in which they go into the file.
class Track
{
public:
    static constexpr quint8 kNoChannel = 255;

    // The event belongs to the track, which keeps it in its arena.
    struct Entry
    {
        quint32 tick;
        SmfEvent *event;
    };
    using EventList = std::vector<Entry>;

    // Reads the event stream of a track chunk. When the stream is malformed the track gets
    // no event list.
    Track(const char *payload, quint64 size);
    virtual ~Track();
    Track(const Track &) = delete;
    Track &operator=(const Track &) = delete;

    // The events, or null when the stream was malformed.
    const EventList *events() const { return m_hasEvents ? &m_events : nullptr; }
    quint8 channel() const { return m_channel; }
    void setChannel(quint8 channel) { m_channel = channel; }

    // 0 and the data of the first Track Name meta event; -1 when there is none.
    int trackName(QByteArray *name) const;
    // Replaces the data of the first Track Name meta event, if there is one.
    void setTrackName(const QByteArray &name);

    // Writes the track body: 0 on success, 1 on a write error, 2 when it can't be written.
    int write(File &file) const;

private:
    bool read(const char *payload, quint64 size);
    template <typename Event, typename... Args> SmfEvent *make(Args &&...args);

    quint8 m_channel = kNoChannel;
    bool m_hasEvents = false;
    // Every event lives in the arena, so a song of many small events costs few allocations.
    // Only events with data of their own need their destructors run; they are listed too.
    std::pmr::monotonic_buffer_resource m_arena;
    std::vector<SmfEvent *> m_eventsWithData;
    EventList m_events;
};

} // namespace SongSmfConverter
