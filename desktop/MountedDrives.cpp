/*
 * Lists the mount points a user would take for drives: current() reads the mount table's text, and
 * fromMountInfo() splits it into lines and fields. Each mount point is decoded by unescaped() and
 * kept only when isUserVisible() accepts where it is and isDriveLike() accepts its type and
 * source. The helpers are static and work only on the strings passed in.
 */
#include "desktop/MountedDrives.h"

#include <QFile>
#include <QList>

namespace {
// A mount table larger than this is not a real one.
constexpr qint64 kMaxTableBytes = 4 * 1024 * 1024;

const char *const kNetworkTypes[] = {"nfs", "nfs4", "cifs", "smb3",     "smbfs",
                                     "afs", "9p",   "ceph", "glusterfs"};
} // namespace

QSet<QString> MountedDrives::current(const QString &homeFolder)
{
    // procfs files report no size; read until the end.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QByteArray text;
    // Reads 64 KiB at a time while the text is under 4 MiB, so the text can pass that limit by at
    // most one chunk; an empty read also ends the loop.
    while (!table.atEnd() && text.size() < kMaxTableBytes) {
        const QByteArray chunk = table.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        text += chunk;
    }
    return fromMountInfo(text, homeFolder);
}

QSet<QString> MountedDrives::fromMountInfo(const QByteArray &text, const QString &homeFolder)
{
    QSet<QString> drives;
    for (const QByteArray &line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source options
        const QList<QByteArray> fields = line.split(' ');
        const int separator = fields.indexOf("-");
        // At least six fields must come before the "-" and two after it, the type and the source;
        // empty or short lines fail this and are skipped. For "36 35 98:0 / /mnt/usb rw - ext4
        // /dev/sdb1 rw" the separator is at 6, the type is ext4 and the source is /dev/sdb1.
        if (separator < 6 || separator + 2 >= fields.size())
            continue;
        const QString mountPoint = unescaped(fields.at(4));
        if (isUserVisible(mountPoint, homeFolder) &&
            isDriveLike(fields.at(separator + 1), fields.at(separator + 2)))
            drives.insert(mountPoint);
    }
    return drives;
}

QString MountedDrives::unescaped(const QByteArray &field)
{
    // The kernel writes space, tab, newline and backslash as three octal digits.
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash; otherwise the backslash is copied as it is.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QFile::decodeName(out);
}

bool MountedDrives::isUserVisible(const QString &mountPoint, const QString &homeFolder)
{
    const auto under = [&mountPoint](const QString &folder) {
        return mountPoint.startsWith(folder + QLatin1Char('/'));
    };
    if (mountPoint == QLatin1String("/mnt") || under(QStringLiteral("/mnt")) ||
        under(QStringLiteral("/media")) || under(QStringLiteral("/run/media")))
        return true;
    // With a home of /home/ana, /home/ana/share is accepted but /home/anabel is not, because the
    // slash is required; an empty home or "/" accepts nothing here.
    return !homeFolder.isEmpty() && homeFolder != QLatin1String("/") && under(homeFolder);
}

bool MountedDrives::isDriveLike(const QByteArray &fsType, const QByteArray &source)
{
    if (fsType == "squashfs" || fsType == "overlay" || fsType == "aufs" || source.startsWith("/dev/loop"))
        return false; // snaps, disk images and containers
    if (fsType.startsWith("fuse.") || fsType == "fuse" || fsType == "fuseblk")
        return true;
    for (const char *network : kNetworkTypes) {
        if (fsType == network)
            return true;
    }
    return source.startsWith("/dev/");
}
