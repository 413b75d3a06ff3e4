#pragma once

#include <QByteArray>
#include <QString>

// What a second start hands to the running instance: the library file to open (may be empty)
// and the desktop's startup id, which carries the time of the user's action so the window
// manager lets the running window come to the front.
//
// On the wire: a 32-bit little-endian payload length, then the payload: a 32-bit
// little-endian path length, the path in the file system's encoding, the startup id.
struct HandOverMessage
{
    QString path;
    QByteArray startupId;

    static constexpr int kMaxPayload = 64 * 1024;
    // The reply of the running instance, whatever became of the message.
    static constexpr char kAnswer = '1';

    enum class Parse { Incomplete, Complete, Malformed };

    // Empty when the message would exceed kMaxPayload.
    QByteArray encode() const;
    // Reads one message that must fill buffer exactly.
    static Parse parse(const QByteArray &buffer, HandOverMessage *message);

    // The X server time of the user's action from a startup id ("..._TIME<number>"); 0 when
    // it carries none.
    static quint32 userTime(const QByteArray &startupId);
};
