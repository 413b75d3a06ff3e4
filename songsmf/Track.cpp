#include "songsmf/Track.h"

#include "songsmf/ChannelAfterTouchSmfEvent.h"
#include "songsmf/ControlChangeSmfEvent.h"
#include "songsmf/File.h"
#include "songsmf/MemFile.h"
#include "songsmf/MetaSmfEvent.h"
#include "songsmf/NoteOffSmfEvent.h"
#include "songsmf/NoteOnSmfEvent.h"
#include "songsmf/PitchBendSmfEvent.h"
#include "songsmf/PolyAfterTouchSmfEvent.h"
#include "songsmf/ProgramChangeSmfEvent.h"
#include "songsmf/SystemExclusiveSmfEvent.h"

#include <algorithm>
#include <climits>
#include <type_traits>
#include <utility>

namespace SongSmfConverter {

namespace {

// The largest delta time a Standard MIDI File can carry (four bytes of seven bits).
constexpr quint32 kMaxDeltaTime = 0x0FFFFFFF;

bool readBytes(MemFile &in, quint8 *out, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!in.readByte(&out[i]))
            return false;
    }
    return true;
}

// Reads a length and checks that the block holds that many bytes before anything is made.
bool readLengthAndData(MemFile &in, const char **data, quint32 *size)
{
    if (!in.readVariableLength(size) || *size > in.remaining() || *size > quint32(INT_MAX))
        return false;
    *data = in.currentPointer();
    in.skip(*size);
    return true;
}

// Sorts by tick, keeping the order of equal ticks: one pass a byte of the tick, least
// significant first, skipping bytes that all ticks share.
void stableSortByTick(Track::EventList &entries)
{
    const size_t n = entries.size();
    if (n < 2)
        return;
    Track::EventList buffer(n);
    for (int shift = 0; shift < 32; shift += 8) {
        size_t counts[256] = {};
        for (const Track::Entry &entry : entries)
            ++counts[(entry.tick >> shift) & 0xFF];
        if (counts[(entries.front().tick >> shift) & 0xFF] == n)
            continue;
        size_t offset = 0;
        for (size_t &count : counts) {
            const size_t c = count;
            count = offset;
            offset += c;
        }
        for (const Track::Entry &entry : entries)
            buffer[counts[(entry.tick >> shift) & 0xFF]++] = entry;
        entries.swap(buffer);
    }
}

} // namespace

template <typename Event, typename... Args> SmfEvent *Track::make(Args &&...args)
{
    Event *event = new (m_arena.allocate(sizeof(Event), alignof(Event))) Event(std::forward<Args>(args)...);
    if constexpr (std::is_same_v<Event, MetaSmfEvent> || std::is_same_v<Event, SystemExclusiveSmfEvent>)
        m_eventsWithData.push_back(event);
    return event;
}

// The arena's first buffer follows the stream's size, so that a song of many tiny tracks
// does not take a full buffer for each; an event takes at most a dozen bytes a stream byte.
Track::Track(const char *payload, quint64 size) : m_arena(size_t(qBound<quint64>(64, size * 12, 64 * 1024)))
{
    m_hasEvents = read(payload, size);
    if (!m_hasEvents)
        EventList().swap(m_events);
}

Track::~Track()
{
    // The channel events hold nothing but their bytes, which go with the arena.
    for (SmfEvent *event : m_eventsWithData)
        event->~SmfEvent();
}

bool Track::read(const char *payload, quint64 size)
{
    MemFile in(payload, size, 0);
    EventList &main = m_events;
    EventList noteOffs;
    quint32 tick = 0;
    // Most events take a few bytes of the stream; a guess spares most of the regrowing.
    main.reserve(size_t(qMin<quint64>(size / 4, 1u << 20)));
    auto add = [&main, &tick](SmfEvent *event) { main.push_back(Entry{tick, event}); };

    do {
        quint32 delta;
        quint8 kind;
        if (!in.readVariableLength(&delta) || !in.readByte(&kind))
            return false;
        tick += delta;
        quint8 b[4];
        switch (kind) {
        case 0x91: {
            quint32 gate;
            if (!readBytes(in, b, 3) || !in.readVariableLength(&gate))
                return false;
            add(make<NoteOnSmfEvent>(b[0], b[1]));
            noteOffs.push_back(Entry{tick + gate, make<NoteOffSmfEvent>(b[0], b[2])});
            break;
        }
        case 0xA0:
            if (!readBytes(in, b, 2))
                return false;
            add(make<PolyAfterTouchSmfEvent>(b[0], b[1]));
            break;
        case 0xB0:
        case 0xB3:
        case 0xB4:
            if (!readBytes(in, b, 2))
                return false;
            add(make<ControlChangeSmfEvent>(b[0], b[1]));
            break;
        case 0xB1:
        case 0xB2: {
            // Parameter numbers (NRPN for 0xB1, RPN for 0xB2), then the data entry.
            if (!readBytes(in, b, 4))
                return false;
            const quint8 base = kind == 0xB1 ? 98 : 100;
            add(make<ControlChangeSmfEvent>(base, b[0]));
            add(make<ControlChangeSmfEvent>(quint8(base + 1), b[1]));
            if (b[2] != 0xFF)
                add(make<ControlChangeSmfEvent>(38, b[2]));
            if (b[3] != 0xFF)
                add(make<ControlChangeSmfEvent>(6, b[3]));
            break;
        }
        case 0xC0:
            if (!readBytes(in, b, 1))
                return false;
            add(make<ProgramChangeSmfEvent>(b[0]));
            break;
        case 0xC1:
            if (!readBytes(in, b, 3))
                return false;
            add(make<ControlChangeSmfEvent>(0, b[1]));
            add(make<ControlChangeSmfEvent>(32, b[2]));
            add(make<ProgramChangeSmfEvent>(b[0]));
            break;
        case 0xD0:
            if (!readBytes(in, b, 1))
                return false;
            add(make<ChannelAfterTouchSmfEvent>(b[0]));
            break;
        case 0xE0:
            if (!readBytes(in, b, 2))
                return false;
            add(make<PitchBendSmfEvent>(b[0], b[1]));
            break;
        case 0xF0: {
            const char *data;
            quint32 length;
            if (!readLengthAndData(in, &data, &length))
                return false;
            add(make<SystemExclusiveSmfEvent>(data, int(length)));
            break;
        }
        case 0xFF: {
            const char *data;
            quint32 length;
            if (!in.readByte(&b[0]) || !readLengthAndData(in, &data, &length))
                return false;
            if (b[0] != MetaSmfEvent::kEndOfTrack)
                add(make<MetaSmfEvent>(b[0], data, int(length)));
            break;
        }
        default:
            return false;
        }
    } while (!in.atEnd());

    // Note Offs go in by their own ticks; at one tick they come before every other event, and
    // those of one tick keep the order of their notes.
    stableSortByTick(noteOffs);
    // One cursor through the main list that never moves back: each Note Off goes in front of
    // the first entry whose tick is not lower than its own.
    EventList merged(main.size() + noteOffs.size() + 1);
    Entry *out = merged.data();
    const Entry *cursor = main.data();
    const Entry *const mainEnd = cursor + main.size();
    for (const Entry &noteOff : noteOffs) {
        while (cursor != mainEnd && cursor->tick < noteOff.tick)
            *out++ = *cursor++;
        *out++ = noteOff;
    }
    out = std::copy(cursor, mainEnd, out);

    const quint32 endTick = out == merged.data() ? 0 : out[-1].tick;
    *out = Entry{endTick, make<MetaSmfEvent>(MetaSmfEvent::kEndOfTrack)};
    m_events.swap(merged);
    return true;
}

namespace {

MetaSmfEvent *firstTrackName(const Track::EventList &events)
{
    for (const Track::Entry &entry : events) {
        if (entry.event->kind() == 0xFF) {
            auto *meta = static_cast<MetaSmfEvent *>(entry.event);
            if (meta->type() == MetaSmfEvent::kTrackName)
                return meta;
        }
    }
    return nullptr;
}

} // namespace

int Track::trackName(QByteArray *name) const
{
    const MetaSmfEvent *meta = m_hasEvents ? firstTrackName(m_events) : nullptr;
    if (!meta)
        return -1;
    *name = meta->data();
    return 0;
}

void Track::setTrackName(const QByteArray &name)
{
    if (MetaSmfEvent *meta = m_hasEvents ? firstTrackName(m_events) : nullptr)
        meta->setData(name);
}

int Track::write(File &file) const
{
    if (!m_hasEvents || m_channel == kNoChannel || m_events.empty())
        return 2;
    quint32 previous = 0;
    for (const Entry &entry : m_events) {
        const quint32 delta = entry.tick - previous;
        // A longer delta would not be a valid file; ticks that wrapped around land here too.
        if (delta > kMaxDeltaTime)
            return 2;
        if (file.writeVariableLength(delta) != 0)
            return 1;
        if (const int result = entry.event->write(m_channel, file))
            return result;
        previous = entry.tick;
    }
    return 0;
}

} // namespace SongSmfConverter
