/*
 * Splits a raw MIDI byte stream into whole messages and appends each to `out` as a record. State
 * persists between parse calls, so a message split across two chunks is completed on the next
 * call. Within system exclusive, parse copies whole runs of data bytes at once; every other byte
 * goes to statusByte or dataByte. An over-long system exclusive message is dropped and its bytes
 * skipped up to its 0xF7. Running status lets later data bytes reuse the last channel status.
 */
#include "protocol/ModelMidiParser.h"

#include <algorithm>
#include <cstring>

namespace {

// Most system exclusive messages of the instrument are a few hundred bytes; start with room for that.
constexpr std::size_t kSysexReserve = 512;

// Length of the run of data bytes (bit 7 clear) at the start of [p, end).
std::size_t dataRun(const quint8 *p, const quint8 *end)
{
    const quint8 *const start = p;
    // Tests eight bytes per step, since any byte of 0x80 or more sets one of these bits; memcpy
    // reads the word without alignment needs, and the byte loop then finds the exact stop. Ten
    // data bytes before 0xF7 give one word step and two byte steps: 10.
    constexpr quint64 kHighBits = 0x8080808080808080ULL;
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if (word & kHighBits)
            break;
        p += 8;
    }
    while (p < end && *p < 0x80)
        ++p;
    return std::size_t(p - start);
}

int dataBytesOf(quint8 status)
{
    // Program change and channel pressure take one data byte; of 0xF1 to 0xF3, only song position
    // (0xF2) takes two; note, controller and pitch bend take two.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        return status == 0xF2 ? 2 : 1;
    default:
        return 2;
    }
}

} // namespace

void ModelMidiParser::parse(const quint8 *data, int count, std::vector<MidiMessageRecord> &out)
{
    if (!data || count <= 0)
        return;
    const quint8 *p = data;
    const quint8 *const end = data + count;
    while (p < end) {
        if (m_currentStatus == 0xF0) {
            // Inside system exclusive: take the whole run of data bytes at once.
            const std::size_t run = dataRun(p, end);
            // Room is kept for the closing 0xF7.
            if (!m_discarding && m_sysex.size() + run + 1 > kMaxSystemExclusiveBytes) {
                m_discarding = true;
                m_sysex.clear();
                m_sysex.shrink_to_fit();
            }
            if (!m_discarding) {
                // Grown by hand, so the memory held never passes the limit either.
                const std::size_t needed = m_sysex.size() + run + 1;
                if (needed > m_sysex.capacity())
                    m_sysex.reserve(
                        std::min(kMaxSystemExclusiveBytes, std::max(needed, 2 * m_sysex.capacity())));
                m_sysex.insert(m_sysex.end(), p, p + run);
            }
            p += run;
            // Otherwise *p has bit 7 set and goes to statusByte below; real-time bytes there leave
            // the system exclusive message open.
            if (p == end)
                break;
        }
        const quint8 byte = *p++;
        if (byte & 0x80)
            statusByte(byte, out);
        else
            dataByte(byte, out);
    }
}

void ModelMidiParser::statusByte(quint8 byte, std::vector<MidiMessageRecord> &out)
{
    if (byte < 0xF0) {
        // Kept so that data bytes without a status of their own start another message of this
        // kind.
        m_runningStatus = byte;
        startShortMessage(byte);
        return;
    }
    switch (byte) {
    case 0xF0:
        m_runningStatus = 0;
        dropCurrent();
        m_currentStatus = 0xF0;
        m_needed = kSystemExclusive;
        m_sysex.reserve(kSysexReserve);
        m_sysex.push_back(0xF0);
        break;
    case 0xF1:
    case 0xF2:
    case 0xF3:
        m_runningStatus = 0;
        startShortMessage(byte);
        break;
    case 0xF6:
        m_runningStatus = 0;
        dropCurrent();
        emitBare(byte, out);
        break;
    case 0xF7: {
        m_runningStatus = 0;
        if (m_discarding) {
            dropCurrent(); // the end of an over-long message: it is gone, the stream goes on
            break;
        }
        MidiMessageRecord record;
        if (m_currentStatus == 0xF0) {
            m_sysex.push_back(0xF7);
            record.status = 0xF0;
            // The moved-from buffer is cleared by dropCurrent and may lose its room, which is why
            // 0xF0 reserves again.
            record.bytes = std::move(m_sysex);
        } else {
            // A 0xF7 outside system exclusive is still reported, as its own kind.
            record.kind = MidiMessageRecord::kStrayEndOfExclusive;
            record.bytes.assign(1, 0xF7);
        }
        out.push_back(std::move(record));
        dropCurrent();
        break;
    }
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        // Real time: may sit anywhere, even inside system exclusive, and changes nothing.
        emitBare(byte, out);
        break;
    case 0xF4:
    // These clear running status only and leave a message being built as it is.
    case 0xF5:
        m_runningStatus = 0;
        break;
    default: // 0xF9, 0xFD
        break;
    }
}

void ModelMidiParser::dataByte(quint8 byte, std::vector<MidiMessageRecord> &out)
{
    if (m_currentStatus == 0) {
        // For example, 0x90 0x3C 0x40 0x3E 0x40 yields two note messages; with no running status
        // the byte is dropped.
        if (m_runningStatus == 0)
            return;
        startShortMessage(m_runningStatus);
    }
    if (m_currentStatus == 0xF0) {
        if (m_discarding)
            return;
        if (m_sysex.size() + 2 > kMaxSystemExclusiveBytes) {
            m_discarding = true;
            m_sysex.clear();
            m_sysex.shrink_to_fit();
            return;
        }
        m_sysex.push_back(byte);
        return;
    }
    m_short[m_shortFill++] = byte;
    // Complete at status plus m_needed bytes: 0xC0 0x05 fills two. Running status survives,
    // current status does not.
    if (m_shortFill == 1 + m_needed) {
        MidiMessageRecord record;
        record.status = m_short[0];
        record.bytes.assign(m_short + 1, m_short + m_shortFill);
        out.push_back(std::move(record));
        m_currentStatus = 0;
        m_shortFill = 0;
    }
}

void ModelMidiParser::startShortMessage(quint8 status)
{
    // An unfinished message is abandoned: 0x90 0x3C followed by 0x80 loses the half note-on.
    dropCurrent();
    m_currentStatus = status;
    m_needed = dataBytesOf(status);
    m_short[0] = status;
    m_shortFill = 1;
}

void ModelMidiParser::dropCurrent()
{
    m_currentStatus = 0;
    m_needed = 0;
    m_shortFill = 0;
    m_sysex.clear();
    m_discarding = false;
}

void ModelMidiParser::emitBare(quint8 status, std::vector<MidiMessageRecord> &out)
{
    MidiMessageRecord record;
    record.status = status;
    out.push_back(std::move(record));
}
