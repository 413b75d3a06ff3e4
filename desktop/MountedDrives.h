#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// The drives a user sees: mounts of real devices, network shares and FUSE file systems under
// /media, /run/media, /mnt or the home folder. Read from the mount table without touching
// the mounts themselves, so a dead network share cannot hang the caller. Snap, loop and
// container mounts are left out.
class MountedDrives
{
public:
    // The mount points, from /proc/self/mountinfo.
    static QSet<QString> current(const QString &homeFolder);
    // The mount points of a mount table's text (the mountinfo format).
    static QSet<QString> fromMountInfo(const QByteArray &text, const QString &homeFolder);

private:
    static QString unescaped(const QByteArray &field);
    static bool isUserVisible(const QString &mountPoint, const QString &homeFolder);
    static bool isDriveLike(const QByteArray &fsType, const QByteArray &source);
};
