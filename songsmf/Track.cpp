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

} // namespace

Track::Track(const char *payload, quint64 size)
{
    m_hasEvents = read(payload, size);
    if (!m_hasEvents) {
        EventList none;
        m_events.swap(none);
    }
}

Track::~Track() = default;

bool Track::read(const char *payload, quint64 size)
{
    MemFile in(payload, size, 0);
    EventList &main = m_events;
    EventList noteOffs;
    quint32 tick = 0;
    auto add = [&main, &tick](std::unique_ptr<SmfEvent> event) {
        main.push_back(Entry{tick, std::move(event)});
    };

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
            add(std::make_unique<NoteOnSmfEvent>(b[0], b[1]));
            noteOffs.push_back(Entry{tick + gate, std::make_unique<NoteOffSmfEvent>(b[0], b[2])});
            break;
        }
        case 0xA0:
            if (!readBytes(in, b, 2))
                return false;
            add(std::make_unique<PolyAfterTouchSmfEvent>(b[0], b[1]));
            break;
        case 0xB0:
        case 0xB3:
        case 0xB4:
            if (!readBytes(in, b, 2))
                return false;
            add(std::make_unique<ControlChangeSmfEvent>(b[0], b[1]));
            break;
        case 0xB1:
        case 0xB2: {
            // Parameter numbers (NRPN for 0xB1, RPN for 0xB2), then the data entry.
            if (!readBytes(in, b, 4))
                return false;
            const quint8 base = kind == 0xB1 ? 98 : 100;
            add(std::make_unique<ControlChangeSmfEvent>(base, b[0]));
            add(std::make_unique<ControlChangeSmfEvent>(quint8(base + 1), b[1]));
            if (b[2] != 0xFF)
                add(std::make_unique<ControlChangeSmfEvent>(38, b[2]));
            if (b[3] != 0xFF)
                add(std::make_unique<ControlChangeSmfEvent>(6, b[3]));
            break;
        }
        case 0xC0:
            if (!readBytes(in, b, 1))
                return false;
            add(std::make_unique<ProgramChangeSmfEvent>(b[0]));
            break;
        case 0xC1:
            if (!readBytes(in, b, 3))
                return false;
            add(std::make_unique<ControlChangeSmfEvent>(0, b[1]));
            add(std::make_unique<ControlChangeSmfEvent>(32, b[2]));
            add(std::make_unique<ProgramChangeSmfEvent>(b[0]));
            break;
        case 0xD0:
            if (!readBytes(in, b, 1))
                return false;
            add(std::make_unique<ChannelAfterTouchSmfEvent>(b[0]));
            break;
        case 0xE0:
            if (!readBytes(in, b, 2))
                return false;
            add(std::make_unique<PitchBendSmfEvent>(b[0], b[1]));
            break;
        case 0xF0: {
            const char *data;
            quint32 length;
            if (!readLengthAndData(in, &data, &length))
                return false;
            add(std::make_unique<SystemExclusiveSmfEvent>(data, int(length)));
            break;
        }
        case 0xFF: {
            const char *data;
            quint32 length;
            if (!in.readByte(&b[0]) || !readLengthAndData(in, &data, &length))
                return false;
            if (b[0] != MetaSmfEvent::kEndOfTrack)
                add(std::make_unique<MetaSmfEvent>(b[0], data, int(length)));
            break;
        }
        default:
            return false;
        }
    } while (!in.atEnd());

    // Note Offs go in by their own ticks; at one tick they come before every other event, and
    // those of one tick keep the order of their notes.
    std::stable_sort(noteOffs.begin(), noteOffs.end(),
                     [](const Entry &a, const Entry &b) { return a.tick < b.tick; });
    EventList merged;
    merged.reserve(main.size() + noteOffs.size() + 1);
    auto cursor = main.begin();
    for (Entry &noteOff : noteOffs) {
        while (cursor != main.end() && cursor->tick < noteOff.tick)
            merged.push_back(std::move(*cursor++));
        merged.push_back(std::move(noteOff));
    }
    std::move(cursor, main.end(), std::back_inserter(merged));

    const quint32 endTick = merged.empty() ? 0 : merged.back().tick;
    merged.push_back(Entry{endTick, std::make_unique<MetaSmfEvent>(MetaSmfEvent::kEndOfTrack)});
    m_events.swap(merged);
    return true;
}

namespace {

MetaSmfEvent *firstTrackName(const Track::EventList &events)
{
    for (const Track::Entry &entry : events) {
        if (entry.event->kind() == 0xFF) {
            auto *meta = static_cast<MetaSmfEvent *>(entry.event.get());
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
