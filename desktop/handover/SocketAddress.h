#pragma once

#include <QString>

#include <sys/un.h>

// The address of the hand-over's local socket, shared by the server that listens there and
// the client that connects.
class SocketAddress
{
public:
    // False when the path is empty or longer than an address holds (with its closing NUL).
    static bool fill(const QString &socketPath, sockaddr_un *address);
};
