#pragma once

#include <QtGlobal>

namespace SongSmfConverter {

class File;

// One event of a Standard MIDI File track. The kind is the status byte without a channel
// (0x80 to 0xE0 for channel messages), 0xF0 for System Exclusive or 0xFF for meta events.
class SmfEvent
{
public:
    explicit SmfEvent(quint8 kind) : m_kind(kind) {}
    virtual ~SmfEvent();
    SmfEvent(const SmfEvent &) = delete;
    SmfEvent &operator=(const SmfEvent &) = delete;

    // 0 when the event's data can be written, -1 when not.
    virtual int validate() const = 0;
    // Writes what follows the status byte: 0 on success, 1 on a write error, 2 when there is
    // nothing to write.
    virtual int writeData(File &file) const = 0;

    quint8 kind() const { return m_kind; }

    // Writes the status byte (with the channel for channel messages) and the data: 0 on
    // success, 1 on a write error, 2 when the event or the channel can't be written.
    int write(quint8 channel, File &file) const;

private:
    quint8 m_kind;
};

} // namespace SongSmfConverter
