/*
 * Builds a Unix-domain socket address from a path in the file system's own encoding.
 */
#include "desktop/handover/SocketAddress.h"

#include <QFile>

#include <cstring>
#include <sys/socket.h>

bool SocketAddress::fill(const QString &socketPath, sockaddr_un *address)
{
    const QByteArray path = QFile::encodeName(socketPath);
    // Zeroing first supplies the closing NUL, since a path as long as sun_path is refused below.
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= int(sizeof(address->sun_path)))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}
