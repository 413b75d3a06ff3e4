#pragma once

#include "protocol/MidiMessageRecord.h"

#include <vector>

// Cuts a raw MIDI byte stream, delivered in packets split anywhere, into whole messages.
// A message may span any number of calls; bytes that fit nowhere are dropped.
class ModelMidiParser
{
public:
    // The longest system exclusive message kept: four times the largest the instrument speaks
    // (16,392 bytes). A longer one is dropped up to its end, so a stream that never ends a
    // message costs no more memory than this.
    static constexpr std::size_t kMaxSystemExclusiveBytes = 65536;

    // Appends one record to `out` for every message the bytes complete, in stream order.
    void parse(const quint8 *data, int count, std::vector<MidiMessageRecord> &out);
    // A system exclusive message has begun and not yet ended.
    bool isInSystemExclusive() const { return m_currentStatus == 0xF0; }
    // The stream has a gap: the message in progress and the running status are dropped, so
    // nothing from before the gap is joined to what follows it.
    void breakStream()
    {
        dropCurrent();
        m_runningStatus = 0;
    }
    // Memory held for the message in progress.
    std::size_t heldBytes() const { return m_sysex.capacity(); }

private:
    void statusByte(quint8 byte, std::vector<MidiMessageRecord> &out);
    void dataByte(quint8 byte, std::vector<MidiMessageRecord> &out);
    void startShortMessage(quint8 status);
    void dropCurrent();
    static void emitBare(quint8 status, std::vector<MidiMessageRecord> &out);

    static constexpr int kSystemExclusive = -1;

    quint8 m_runningStatus = 0;
    quint8 m_currentStatus = 0;
    // Data bytes the current short message needs (1 or 2), or kSystemExclusive.
    int m_needed = 0;
    // Status and data bytes of a short message.
    quint8 m_short[3] = {};
    int m_shortFill = 0;
    std::vector<quint8> m_sysex;
    // The current system exclusive message grew past the limit; its bytes are skipped.
    bool m_discarding = false;
};
